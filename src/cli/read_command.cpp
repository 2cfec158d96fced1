// journex-cli read --port DEVICE|ADDRESS [--speed 1200|4800] -o OUT.mes [--txt|--doc]
// journex-cli read [--port DEVICE|ADDRESS] --site NAME [-o OUT.mes] [--db PATH] [--yes]
#include <CLI/CLI.hpp>
#include <atomic>
#include <memory>
#include <string>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "book_options.hpp"
#include "cli_support.hpp"
#include "validators.hpp"
#include "commands/site_commands.hpp"
#include "files/save_open.hpp"
#include "journal/image.hpp"
#include "link/port_name.hpp"
#include "link/read_panel.hpp"

namespace journex::cli {

namespace {

struct ReadOptions {
  std::string port;
  int speed = 1200;
  std::string output;
  bool txt = false;
  bool doc = false;
  bool speed_given = false;
  std::string site;
  std::string db;
  bool yes = false;
};

std::atomic<bool> interrupted{false};

// The transfer, then, as the window would after it, Save all to the output.
// With a site, the journal saved is then synchronised into its history
// (the port and speed are the site's when not given).
int RunRead(ReadOptions options) {
  std::unique_ptr<SiteBook> book;
  if (!options.site.empty()) {
    book = OpenBook(options.db);
    const std::optional<Site> site = book->FindSite(options.site);
    if (!site)
      throw ErrorReport(UnknownSiteMessage(options.site));
    if (options.port.empty())
      options.port = site->fields.port;
    if (!options.speed_given && site->fields.speed != 0)
      options.speed = site->fields.speed;
    if (options.output.empty()) {
      const CalendarDate today = LocalToday();
      options.output = ToUtf8(ProposedSaveAllName(today.day, today.month)) + ".mes";
    }
  }
  if (options.port.empty())
    throw UsageError("не задан --port (у объекта нет порта)");
  if (options.output.empty())
    throw UsageError("без --site нужен -o");
  CliSession cli(options.yes);
  SettingsState settings_state;
  settings_state.report_as_doc = !options.txt;
  cli.session.settings = SettingsDialogModel(std::move(settings_state));
  cli.dialogs.Answer(FileDialogRequest::kSaveJournal, PathFromUtf8(options.output));
  const PortSettings settings{.device = PanelDevicePath(options.port), .baud = options.speed};
  auto image = std::make_unique<JournalImage>();
  image->fill(0);
  cli.commands.StartRead();
  TransferResult result;
  {
    // Ctrl-C (and a termination request) cancel the transfer meanwhile.
    interrupted.store(false);
    InterruptCatcher interrupt_cancels(interrupted);
    result = ReadJournalFromPanel(
        settings, *image,
        {.cancelled = [] { return interrupted.load(); },
         .progress = [&cli](int percent) { cli.dialogs.Progress(percent); }});
  }
  if (result.outcome == TransferOutcome::kCancelled) {
    cli.commands.CancelRead();
    return kExitRefused;
  }
  const Outcome finished = cli.commands.FinishRead(result, *image);
  const bool decoded = result.outcome == TransferOutcome::kComplete ||
                       result.outcome == TransferOutcome::kIncomplete;
  if (decoded && finished != Outcome::kFailed) {
    const Outcome saved = cli.commands.SaveAll();
    if (saved != Outcome::kDone)
      return ExitCodeOf(saved);
    if (book) {
      SiteCommands sites(cli.session, cli.dialogs, *book);
      const Outcome synced = sites.SynchroniseFile(options.site, PathFromUtf8(options.output),
                                                   kPanelSource);
      if (synced != Outcome::kDone || finished != Outcome::kDone)
        return ExitCodeOf(synced != Outcome::kDone ? synced : finished);
    }
  }
  return ExitCodeOf(finished);
}

}  // namespace

void AddReadCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<ReadOptions>();
  CLI::App* cmd = app.add_subcommand(
      "read",
      "Считать журнал с пульта через последовательный порт и сохранить его, как \"Сохранить "
      "все\" (файл журнала и рядом отчет)");
  cmd->add_option("--port", options->port,
                  "Последовательный порт: \"com N\", путь устройства (/dev/ttyUSB0, "
                  "псевдотерминал, ...) или порт за сервером последовательных портов или ser2net: "
                  "socket://УЗЕЛ:ПОРТ (TCP как есть) или rfc2217://УЗЕЛ:ПОРТ (Telnet, программа сама "
                  "настраивает удаленную линию); с --site, если не задан, порт объекта");
  auto* speed = cmd->add_option("--speed", options->speed, "Скорость линии в бодах: 1200 или 4800")
                    ->check(OneOfNumbers({1200, 4800}));
  cmd->add_option("-o,--output", options->output,
                  "Файл журнала для записи (*.mes); с --site, если не задан, имя, которое "
                  "предлагает \"Сохранить все\"");
  cmd->add_option("--site", options->site,
                  "Затем синхронизировать журнал в историю этого объекта в базе объектов");
  AddBookOption(*cmd, options->db);
  cmd->add_flag("-y,--yes", options->yes, "Отвечать \"Да\" на вопросы синхронизации");
  auto* txt = cmd->add_flag("--txt", options->txt, "Отчет с расширением .txt");
  auto* doc = cmd->add_flag("--doc", options->doc, "Отчет с расширением .doc (по умолчанию)");
  txt->excludes(doc);
  cmd->footer(
      "Через сеть: УЗЕЛ - имя, адрес IPv4 или адрес IPv6 в квадратных скобках ([::1]);\n"
      "соединение ждут не дольше 5 с. Сервер должен передавать байты пульта сразу\n"
      "(ser2net: chardelay: false; преобразователь: без задержки упаковки). Ни TCP как\n"
      "есть, ни RFC 2217 ничего не проверяют и не шифруют: держите такие порты внутри\n"
      "VPN или обращайтесь к ним через туннель SSH:\n"
      "  ssh -N -L 4001:127.0.0.1:4001 user@site-gateway\n"
      "  journex-cli read --port rfc2217://127.0.0.1:4001 --speed 4800 -o journal.mes");
  cmd->callback([options, speed, &exit_code] {
    options->speed_given = speed->count() > 0;
    exit_code = RunRead(*options);
  });
}

}  // namespace journex::cli
