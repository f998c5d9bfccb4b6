#pragma once
// The program's assembly: its console, and the order of its end. The same for the program and
// the test window.

#include <memory>

class Console;
class QObject;

/// Readies the process (prepareProcess, app/system/process.h) with the standard console made
/// first, so that an end through exit() or a fatal Qt message finds it: such an end first
/// answers every press as a close does (finishEveryRead, app/press/presses.h), then lets the
/// console print what waits.
void prepareProgram();

/// Returns the program's console: standard output and standard error (writeStandard), which
/// drops its tables at the first interrupt (interruption).
Console& standardConsole();

/// Runs the event loop until the window closes, then ends as korvex ends, and returns main's
/// status. The presses go first: every press made is answered, its save finished
/// (finishEveryRead). Then `window` goes, and the console prints what waits.
///
/// An interrupt closes the window in the same way, but the console drops the tables that wait
/// and stops the one it prints, also where its write is blocked (InterruptEndsWrites), and
/// says so in one line, which waits a second at the most for its stream ("korvex: interrupted:
/// 2 tables not printed"); a read under way still saves, and its table and those of the presses
/// that wait are counted. Then the process ends as interrupted (endProcess). Signals within a
/// second of the first are the same interrupt (a terminal's close sends two); a later one ends
/// korvex at once: the earlier output stays whole, and the temporary file of a save cut short
/// goes with the process where the system names it not (Windows; Linux where the file system
/// has unnamed temporary files).
///
/// A read that its file system holds for readsBound after the close is left with a line, and
/// korvex ends with status 1 (or as interrupted).
int runUntilClosed(std::unique_ptr<QObject> window);
