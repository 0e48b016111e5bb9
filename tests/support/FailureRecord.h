// FailureRecord: what a GUI test saw when a check of its row failed, so that a failure on
// another machine explains itself. Fixtures that show something add a source for as long as
// they live (XvfbDisplay: a picture of its screen; ScreenReaderDesktop: the reader's view of
// the program's windows); the test's own windows are pictured too. A test's cleanup() calls
// saveIfFailed() before it tidies up; the files go to $QUILLMAR_FAILURE_DIR (the build
// folder's test-failures when run by CTest) under the test's, function's and row's names,
// and the test's output says where, with the sources' short notes. Each source records once a
// row: also when it ends within the failed row (a fixture that is a local of the test
// function), and fixtures that end what the screen shows (the program) record first.
//
//   void cleanup() { FailureRecord::saveIfFailed(); m_desktop.closeWindowsBut("peer"); }
#pragma once

#include <QString>
#include <functional>

namespace FailureRecord {

// Writes what the source sees into the folder; a line or a few for the test's output.
using Source = std::function<QString(const QString& folder)>;

// A source, recorded from while the object lives.
class Registration {
public:
    explicit Registration(Source source);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    int m_id;
};

// The test's name, which the record's folder is named by (set by the test runner).
void setTestName(const QString& name);
// When the current row failed: every source and the test's own shown windows not yet
// recorded for it, saved.
void saveIfFailed();

// A picture of the X display's whole screen, as a PNG in the file; an error, or empty.
QString saveScreen(const QString& display, const QString& file);

}  // namespace FailureRecord
