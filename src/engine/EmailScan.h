#pragma once

#include <QStringView>

#include <functional>

namespace ferrovane {

// Calls found with every match of the harvester's e-mail expression
// "[_a-zA-Z\d\-\.]+@[_a-zA-Z\d\-]+(\.[_a-zA-Z\d\-]+)+" in the text, left to right, each search
// resuming after the end of the previous match: exactly what the expression's global match
// gives, but found in one linear pass without a regular-expression engine. The engine gave up
// (JIT stack limit) on a very long dotted run after an "@" and lost every address after it;
// this scan has no such limit.
//
// Why it is the same: the expression's characters are ASCII letters, digits, "_", "-", "."
// and "@". Its first part cannot hold "@", so a match starts in the run of those characters
// (without "@") that ends right before an "@"; the leftmost start is the run's beginning (or
// where the search resumed). After the "@" the greedy parts take the longest run without "."
// and then as many "." plus such a run as follow; no shorter choice can match where that
// fails.
void forEachEmailAddress(QStringView text, const std::function<void(QStringView)>& found);

} // namespace ferrovane
