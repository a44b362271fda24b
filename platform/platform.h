// The platform layer: every service the listing takes from the operating
// system, behind one small interface, so that a console build for another
// system needs an implementation of this file and nothing else.
//
// Input is read as raw bytes in large blocks; the line reader applies the
// text rules (carriage returns dropped, Ctrl-Z ends the input) itself, so no
// C library text mode is involved. Output is raw bytes too; the text writer
// turns each newline into kLineEnd.
//
// Implementations: platform_posix.cpp, background_writer_posix.cpp and
// background_reader_posix.cpp (Linux and other POSIX systems) and
// platform_windows.cpp (the Windows console, built with mingw-w64).
// Tests: the end-to-end suite in tests/e2e/, tests/platform/.
#ifndef VARLOK_PLATFORM_PLATFORM_H
#define VARLOK_PLATFORM_PLATFORM_H

#include <cstddef>

namespace varlok::platform {

// What each newline of a text stream is written as.
extern const char kLineEnd[];
extern const std::size_t kLineEndLength;

// Makes sure that standard input, output and error are open descriptors, so
// that a file opened later never takes their place. A closed standard output
// or error is replaced by a descriptor that fails every write.
void guard_standard_streams();

struct InputHandle {
  int fd = -1;
};

// Opens a named file for reading. False when it cannot be opened, or when
// it names a directory.
bool open_input(const char* path, InputHandle* handle);
InputHandle standard_input();
// Reads up to size bytes: the count read, 0 at the end of the input, or -1
// on a read error, with errno telling why. Waits while there is nothing to
// read yet, also on a non-blocking descriptor; interrupted reads are
// retried.
long read_input(InputHandle handle, char* buffer, std::size_t size);
void close_input(InputHandle handle);

bool stdin_is_terminal();

// The value of an environment variable by its exact name, or null when it
// is not set. An empty value counts as set.
const char* environment_value(const char* name);

struct OutputHandle {
  int fd = -1;
};

OutputHandle standard_output();
// Creates the file, or empties it when it exists, for writing. False, with
// the file untouched, when it cannot be opened, when it is the file that
// input reads (by any of its names), or when it is an existing program: on
// POSIX a regular file with an execute bit, on Windows a file named .exe,
// .com, .bat or .cmd. An input handle of -1 protects no input.
bool open_listing_file(const char* path, InputHandle input, OutputHandle* handle);
// Writes all of data, waiting while a non-blocking descriptor is full and
// going on after a short write; false on a failed write.
bool write_output(OutputHandle handle, const char* data, std::size_t size);
// Closes a listing file; false when the close fails.
bool close_output(OutputHandle handle);

// Ordered writes in the background: one helper thread, shared with the
// reads ahead below, takes one buffer at a time and writes it with
// write_output() while the caller fills the next. The thread starts with
// the first hand-over. Jobs are written in the order they are handed over,
// one at a time, so at most one buffer is in flight.
struct OutputJob {
  OutputHandle handle;
  const char* data = nullptr;
  std::size_t size = 0;
  bool failed = false;  // set when the write fails; read after wait_for_output()
};
// Whether a caller should hand its buffers over: false for the Windows
// build, which writes on the caller's thread, and for a process allowed only
// one processor, where a second thread would only take turns with the first.
bool background_writes();
// Waits until the previous job is written, then hands job over and returns.
// job and its bytes stay untouched by the caller until wait_for_output()
// returns. When no helper thread can be started, writes job before
// returning.
void hand_over_output(OutputJob* job);
// Waits until every job handed over is written. write_error() waits too, so
// that a message follows every listing byte handed over before it.
void wait_for_output();
// Waits for every job, then ends the helper thread; the next hand-over starts
// a new one.
void stop_background_writer();

// Reads ahead in the background: the helper thread reads the next block of
// the input while the caller works on the one before. Only one job is in
// flight at a time.
struct InputJob {
  InputHandle handle;
  long (*read)(InputHandle, char*, std::size_t) = nullptr;  // read_input, or a test's own
  char* data = nullptr;
  std::size_t size = 0;
  // The read's result and, for -1, its errno (0 when it left errno unset);
  // set once wait_for_input() returns.
  long got = 0;
  int error = 0;
  // Called with the job after a read that got bytes, where the read ran:
  // the caller's first look at the block, made on the helper thread beside
  // the caller's work on the block before. Null for none. A caller keeps
  // what it finds in a job type of its own, derived from this one.
  void (*after_read)(InputJob* job) = nullptr;
};
// Whether the caller should read input from handle ahead: only from a
// regular file, where a read never waits on another process (a read ahead
// of a pipe or a terminal could wait for input that the run never needs,
// and the run would wait for it at its end), and only on a process allowed
// more than one processor. False for the Windows build.
bool background_reads(InputHandle handle);
// Waits until the previous job is done, then hands job over and returns;
// job and its buffer stay untouched by the caller until wait_for_input()
// returns. When no helper thread can be started, reads before returning.
void start_input(InputJob* job);
// Waits until the job handed over is done.
void wait_for_input();
// Waits for every job, then ends the helper thread; the next hand-over starts
// a new one.
void stop_background_reader();

// Writes to standard error, unbuffered, once every output job handed over
// is written. Failures are ignored: there is nowhere left to report them.
void write_error(const char* data, std::size_t size);
void write_error(const char* text);

}  // namespace varlok::platform

#endif  // VARLOK_PLATFORM_PLATFORM_H
