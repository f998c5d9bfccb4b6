#pragma once
// The process around the window: its standard streams, its interrupts and its end, the same
// for the program, the test window and the benchmark driver.

#include <memory>

class Console;
class QObject;

/// Readies the process, first thing in main, before any thread starts:
/// - a standard stream that was closed at start is opened on the null device (else the next
///   file opened, such as the display's connection, would take its place and get the report);
/// - a closed reader or a file size limit fails a write instead of ending the program
///   (SIGPIPE, SIGXFSZ ignored), and so does a writer that breaks the input's read lease
///   (SIGIO);
/// - on Windows, standard output takes bytes as they are (no CR before LF), a console of
///   korvex's own is titled "korvex", and Qt's own warnings go to the debugger;
/// - the interrupts are taken for runUntilClosed: Ctrl+C, SIGINT, SIGTERM and SIGHUP, but for
///   those the caller ignores (nohup); on Windows Ctrl+C, Ctrl+Break, the console's close,
///   logoff and shutdown;
/// - exit() (which Qt calls where the display's connection breaks) and a fatal Qt message
///   first answer every press as a close does (finishEveryRead, app/presses.h).
void prepareProcess();

/// Returns the program's console: standard output and standard error, written with no buffer
/// in between. A Windows console is written in UTF-16 and keeps its code page, which it shares
/// with the shell that started korvex; pipes and files get UTF-8 bytes.
Console& standardConsole();

/// Runs the event loop until the window closes, then ends as korvex ends, and returns main's
/// status. The presses go first: every press made is answered, its save finished
/// (finishEveryRead). Then `window` goes, and the console prints what waits.
///
/// An interrupt closes the window in the same way, but the console drops the tables that wait
/// and stops the one it prints, also where its write is blocked (a stream nobody reads: a
/// pipe, a terminal, a socket), and says so in one line, which waits a second at the most for
/// its stream ("korvex: interrupted: 2 tables not printed"); a read under way still saves, and
/// its table and those of the presses that wait are counted. Then the process ends as
/// interrupted (on Linux by the same signal, on Windows with STATUS_CONTROL_C_EXIT). Signals
/// within a second of the first are the same interrupt (a terminal's close sends two); a later
/// one ends korvex at once: the earlier output stays whole, and the temporary file of a save
/// cut short goes with the process where the system names it not (Windows; Linux where the
/// file system has unnamed temporary files).
///
/// A read that its file system holds for readsBound after the close is left with a line, and
/// korvex ends with status 1 (or as interrupted).
int runUntilClosed(std::unique_ptr<QObject> window);
