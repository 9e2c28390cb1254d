/*
 * Turns a NUL-joined dialog filter into the toolkit's name filters, taking the elements two at a
 * time and splitting each pattern list at its semicolons.
 */
#include "files/DialogFilter.h"

namespace mdlDialog {

namespace {

QStringList PatternsOf(const QString& patternList) {
    QStringList patterns;
    for (const QString& part : patternList.split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty()) continue;
        patterns.append(pattern == u"*.*" ? QStringLiteral("*") : pattern);
    }
    return patterns;
}

}  // namespace

QStringList NameFiltersFromPairs(const QString& filter) {
    QStringList nameFilters;
    const QStringList elements = filter.split(QChar(0));
    // "A", "*.a;*.b" becomes "A (*.a *.b)"; a last description with no element after it is left
    // out.
    for (qsizetype i = 0; i + 1 < elements.size(); i += 2) {
        const QString& description = elements[i];
        if (description.isEmpty()) break;
        const QStringList patterns = PatternsOf(elements[i + 1]);
        if (patterns.isEmpty()) continue;
        nameFilters.append(description + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return nameFilters;
}

}  // namespace mdlDialog
