// The platform layer on Windows: names, the command line and the console
// are UTF-16 here, converted to and from the program's UTF-8 at the edge.
// windows.h first: the other system headers build on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>

#include "base/platform.hpp"

namespace journex {
namespace fs = std::filesystem;

namespace {

// The first call, with no buffer, returns the number of UTF-16 units needed; the second fills a
// string of that size. The length is passed explicitly, so no terminator is counted. Empty input
// returns early because the API treats a length of 0 as an error.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty())
    return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty())
    return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

HANDLE HandleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
}

}  // namespace

// The char argv is in the ANSI code page and may have lost characters, so the UTF-16 command line
// is split again and each piece converted. If the split fails, argv is returned as it is. The
// split array is freed only after its strings have been copied.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr)
    return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    arguments.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

std::FILE* OpenFile(const fs::path& path, const char* mode) {
  return ::_wfopen(path.c_str(), Wide(mode).c_str());
}

unsigned long CurrentProcessId() {
  return ::GetCurrentProcessId();
}

// In text mode the C runtime would write each "\n" as "\r\n"; binary mode lets the bytes through
// unchanged.
void UseBinaryStandardStreams() {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

bool IsTerminal(std::FILE* stream) {
  // The null device and serial lines are character devices too, so the
  // type of the file says nothing; only a console has a console mode.
  DWORD mode = 0;
  const HANDLE handle = HandleOf(stream);
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != FALSE;
}

void WriteUtf8(std::FILE* stream, std::string_view utf8) {
  if (!IsTerminal(stream)) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
    return;
  }
  // WriteConsoleW bypasses the stdio buffer, so text still waiting there must go out first to keep
  // its place before this one.
  std::fflush(stream);
  const std::wstring wide = Wide(utf8);
  const HANDLE console = HandleOf(stream);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    // The console gets at most 8192 units at a time: 20000 units go as 8192, 8192 and 3616 when
    // each call takes its whole chunk. The loop advances by what was really written, and a failed
    // or empty write ends it, so it cannot spin.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    if (::WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) == FALSE ||
        written == 0)
      break;
    done += written;
  }
}

std::optional<std::string> ReadUtf8Line() {
  if (!IsTerminal(stdin)) {
    std::string line;
    int c = 0;
    // c is an int so that EOF stays distinct from the byte 0xFF.
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
      line += static_cast<char>(c);
    // A last line without a line feed is still returned; only an end of input with nothing read
    // gives nullopt.
    if (c == EOF && line.empty())
      return std::nullopt;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    return line;
  }
  // A console hands over what was typed as characters, in any code page.
  const HANDLE console = HandleOf(stdin);
  std::wstring line;
  for (;;) {
    wchar_t buffer[256];
    DWORD got = 0;
    // One call returns at most 256 units, so a longer line is gathered over several rounds until
    // its line feed arrives.
    if (::ReadConsoleW(console, buffer, 256, &got, nullptr) == FALSE || got == 0) {
      if (line.empty())
        return std::nullopt;
      break;
    }
    line.append(buffer, got);
    if (line.back() == L'\n')
      break;
  }
  while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r'))
    line.pop_back();
  return Narrow(line);
}

namespace {

std::atomic<std::atomic<bool>*> interrupt_flag{nullptr};

// The system calls this on a thread of its own, hence the atomics. TRUE ends the handling of the
// event; FALSE passes it to the next handler, as happens for other events or when no flag is set.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  std::atomic<bool>* flag = interrupt_flag.load();
  if (flag == nullptr)
    return FALSE;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      flag->store(true);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

InterruptCatcher::InterruptCatcher(std::atomic<bool>& flag) {
  interrupt_flag.store(&flag);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// The handler is unregistered before the pointer is cleared; an event that still slips in and
// finds null is passed on.
InterruptCatcher::~InterruptCatcher() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  interrupt_flag.store(nullptr);
}

}  // namespace journex
