/*
 * Keeps one constant row per pattern kind and gives the rows out whole, in menu order, or singly
 * by the kind's value.
 */
#include "imaging/PatternKinds.h"

namespace imaging {

namespace {

using K = PatternKind;

// Rows must stand in the enum's order, since InfoOf finds them by position; a swapped row would
// give PatternMap the wrong `exact` flag and so the wrong cut.
constexpr PatternKindInfo kKinds[] = {
    {K::P1, "p1", u"そのまま並べる (p1)", true, false},
    {K::P2, "p2", u"180度回して並べる (p2)", true, false},
    {K::Pm, "pm", u"左右の鏡 (pm)", true, false},
    {K::Pg, "pg", u"すべり鏡 (pg)", true, false},
    {K::Cm, "cm", u"ずらした鏡 (cm)", true, false},
    {K::Pmm, "pmm", u"縦横の鏡 (pmm)", true, false},
    {K::Pmg, "pmg", u"鏡とすべり鏡 (pmg)", true, false},
    {K::Pgg, "pgg", u"縦横のすべり鏡 (pgg)", true, false},
    {K::Cmm, "cmm", u"ずらした縦横の鏡 (cmm)", true, false},
    {K::P4, "p4", u"90度ずつ回す (p4)", true, true},
    {K::P4m, "p4m", u"正方形の鏡 (p4m)", true, true},
    {K::P4g, "p4g", u"風車と鏡 (p4g)", true, true},
    {K::P3, "p3", u"120度ずつ回す (p3)", false, false},
    {K::P3m1, "p3m1", u"三角の万華鏡 (p3m1)", false, false},
    {K::P31m, "p31m", u"三角の鏡と回転 (p31m)", false, false},
    {K::P6, "p6", u"60度ずつ回す (p6)", false, false},
    {K::P6m, "p6m", u"六角の万華鏡 (p6m)", false, false},
    {K::Kaleidoscope, "kaleidoscope", u"丸い万華鏡 (Dn)...", false, false},
};

// Kaleidoscope, the last kind, is 17, so 18 rows are required; this checks the count, not the
// order.
static_assert(std::size(kKinds) == std::size_t(K::Kaleidoscope) + 1);

}  // namespace

std::span<const PatternKindInfo> PatternKinds() { return kKinds; }

// No range check: `kind` must be a declared enumerator. P4 is 9 and reads kKinds[9].
const PatternKindInfo& InfoOf(PatternKind kind) { return kKinds[std::size_t(kind)]; }

}  // namespace imaging
