// journex-cli decode IMAGE -o OUT.mes
#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "cli_support.hpp"
#include "files/input_limits.hpp"
#include "files/line_io.hpp"
#include "journal/image.hpp"
#include "base/platform.hpp"

namespace journex::cli {
namespace fs = std::filesystem;

namespace {

struct DecodeOptions {
  std::string image;
  std::string output;
};

int RunDecode(const DecodeOptions& options) {
  const auto too_long = [](std::uintmax_t size) {
    return UsageError("в файле образа " + std::to_string(size) +
                      " байт, а образ журнала - не больше 16000");
  };
  const fs::path image_path = PathFromUtf8(options.image);
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(image_path, ec);
  if (!ec && size > kMaxImageFileBytes)
    throw too_long(size);
  // A device or pipe has no size to check beforehand: reading stops at the
  // limit with an error report.
  const std::string bytes = ReadFileBytes(image_path, kMaxImageFileBytes);
  JournalImage image{};
  std::copy(bytes.begin(), bytes.end(), image.begin());

  CliSession cli;
  cli.dialogs.Answer(FileDialogRequest::kSaveJournal, PathFromUtf8(options.output));
  const Outcome decoded = cli.commands.Decode(image);
  if (decoded == Outcome::kFailed)
    return kExitError;
  // The journal file is written also when the decoder had something to say.
  const Outcome written = cli.commands.WriteJournalFile(TableChoice::kJournal);
  return ExitCodeOf(written != Outcome::kDone ? written : decoded);
}

}  // namespace

void AddDecodeCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<DecodeOptions>();
  CLI::App* cmd = app.add_subcommand(
      "decode", "Расшифровать образ журнала в файл журнала, как его пишет \"Сохранить все\"");
  cmd->add_option("image", options->image,
                  "Образ журнала, как его передал пульт (не больше 16000 байт)")
      ->required();
  cmd->add_option("-o,--output", options->output, "Файл журнала для записи (*.mes)")->required();
  cmd->callback([options, &exit_code] { exit_code = RunDecode(*options); });
}

}  // namespace journex::cli
