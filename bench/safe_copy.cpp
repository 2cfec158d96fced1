// safe-copy FROM TO: reads FROM whole and writes its bytes to TO through the
// safe writer (a new file, flushed, renamed over TO, the folder flushed),
// with nothing in between. The benchmark times it as the least a command
// that keeps its output safe can take for a file that size, with this
// program's start-up.
#include <cstdio>

#include "base/error.hpp"
#include "base/text.hpp"
#include "files/line_io.hpp"
#include "files/safe_writer.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: safe-copy FROM TO\n");
    return 2;
  }
  try {
    const journex::LargeText text = journex::ReadFileText(argv[1]);
    journex::WriteFileSafely(argv[2], [&text](journex::ByteOutput& out) {
      out.Append(std::string_view(text.data(), text.size()));
    });
  } catch (const journex::ErrorReport& e) {
    std::fprintf(stderr, "safe-copy: %s\n", journex::ToUtf8(e.Text()).c_str());
    return 3;
  }
  return 0;
}
