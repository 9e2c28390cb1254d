#pragma once

#include <QString>
#include <QStringList>

namespace mdlDialog {

// A dialog filter is a list of pairs, a description and its patterns
// ("*.jpg;*.jpeg"), every element joined to the next by one NUL character.
// An empty element ends the list, as a doubled NUL does.
//
// Gives the toolkit's name filters, one a pair, in order: the description,
// then the patterns in parentheses and separated by blanks, which the file
// dialog reads back. "*.*" becomes "*", so that it also matches names
// without a dot. A description without patterns is dropped.
QStringList NameFiltersFromPairs(const QString& filter);

}  // namespace mdlDialog
