// journex-cli site add|list|show|rename|remove|import|export|rebuild ...
// [--db PATH]: the sites of the site book, their histories and reads.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "book_options.hpp"
#include "cli_support.hpp"
#include "commands/site_commands.hpp"
#include "export/csv_writer.hpp"
#include "settings/settings.hpp"
#include "validators.hpp"

namespace journex::cli {
namespace fs = std::filesystem;

namespace {

// One set of fields serves all the subcommands, each binding those it needs. That works because a
// command line runs exactly one of them.
struct SiteOptions {
  std::string db;
  std::string name;
  std::string new_name;
  std::string address;
  std::string contact;
  std::string note;
  std::string port;
  int speed = 0;
  bool csv = false;
  bool yes = false;
  std::vector<std::string> files;
  std::string output;
  int days = 0;  // 0: from the settings
  bool doc = false;
  bool txt = false;
};

void Print(const std::string& utf8) {
  WriteUtf8(stdout, utf8);
}

// The date and time of a history line, or the marker's text.
std::string EventMoment(const std::string& line) {
  // Bytes 0 to 7 are the date and 9 to 16 the time, with a separator at 8, so 17 bytes are the
  // least that hold both. The length test comes first and guards line[8]; a line of another shape
  // is shown whole.
  if (line.size() >= 17 && line[8] == kSeparator)
    return ToUtf8(line.substr(0, 8) + " " + line.substr(9, 8));
  return ToUtf8(line);
}

int RunAdd(const SiteOptions& o) {
  // Adding is the one subcommand here that asks for a missing book to be made; the others open it
  // with OpenBook's default.
  const auto book = OpenBook(o.db, BookMaking::kWhenMissing);
  CliSession cli;
  SiteCommands sites(cli.session, cli.dialogs, *book);
  return ExitCodeOf(sites.Add({.name = o.name, .address = o.address, .contact = o.contact,
                               .note = o.note, .port = o.port, .speed = o.speed}));
}

int RunList(const SiteOptions& o) {
  const auto book = OpenBook(o.db);
  const std::vector<Site> sites = book->Sites();
  if (o.csv) {
    ByteOutput out;
    CsvWriter csv(out);
    // The order of these headings must match the order of the cells written for each site below.
    for (const char* name :
         {"Объект", "Адрес", "Контакт", "Примечание", "Порт", "Скорость", "Создан"})
      csv.Utf8Cell(name);
    csv.EndRow();
    for (const Site& s : sites) {
      csv.Utf8Cell(s.fields.name).Utf8Cell(s.fields.address).Utf8Cell(s.fields.contact);
      csv.Utf8Cell(s.fields.note).Utf8Cell(s.fields.port);
      // A speed of 0 means none is set and gives an empty cell rather than "0", which keeps the
      // later cells in their columns.
      csv.Utf8Cell(s.fields.speed ? std::to_string(s.fields.speed) : std::string());
      csv.Utf8Cell(s.created).EndRow();
    }
    // The table is built whole in memory, then written by length as the bytes CsvWriter produced,
    // without passing through Print.
    std::fwrite(out.Text().data(), 1, out.Text().size(), stdout);
    std::fflush(stdout);
    return kExitOk;
  }
  for (const Site& s : sites) {
    std::string line = s.fields.name;
    // Empty fields are left out along with their tab, so positions are not fixed: a site with only
    // a port prints its name, a tab and the port. The CSV form keeps fixed columns.
    for (const std::string* field : {&s.fields.address, &s.fields.contact, &s.fields.port})
      if (!field->empty())
        line += "\t" + *field;
    Print(line + "\n");
  }
  return kExitOk;
}

int RunShow(const SiteOptions& o) {
  const auto book = OpenBook(o.db);
  const std::optional<Site> site = book->FindSite(o.name);
  // An unknown name ends the command before any output, since the text is printed only once it is
  // complete.
  if (!site)
    throw ErrorReport(UnknownSiteMessage(o.name));
  const SiteSummary summary = book->Summary(site->id);
  const SiteFields& f = site->fields;
  std::string text = "Объект: " + f.name + "\n";
  text += "Адрес: " + f.address + "\n";
  text += "Контакт: " + f.contact + "\n";
  text += "Примечание: " + f.note + "\n";
  text += "Порт: " + f.port + "\n";
  text += "Скорость: " + (f.speed ? std::to_string(f.speed) : std::string()) + "\n";
  text += "Создан: " + site->created + "\n";
  text += "Считанных журналов: " + std::to_string(summary.reads) + "\n";
  text += "Событий в истории: " + std::to_string(summary.history.count) + "\n";
  // The first and last lines are read only for a history that has events.
  if (!summary.history.Empty()) {
    text += "Первое событие: " + EventMoment(summary.first_line) + "\n";
    text += "Последнее событие: " + EventMoment(summary.last_line) + "\n";
  }
  Print(text);
  return kExitOk;
}

int RunRename(const SiteOptions& o) {
  const auto book = OpenBook(o.db);
  CliSession cli;
  SiteCommands sites(cli.session, cli.dialogs, *book);
  return ExitCodeOf(sites.Rename(o.name, o.new_name));
}

int RunRemove(const SiteOptions& o) {
  const auto book = OpenBook(o.db);
  // Unlike RunRename, passes --yes on to the session, which answers the question asked before
  // removal.
  CliSession cli(o.yes);
  SiteCommands sites(cli.session, cli.dialogs, *book);
  return ExitCodeOf(sites.Remove(o.name));
}

int RunImport(const SiteOptions& o) {
  const auto book = OpenBook(o.db);
  CliSession cli(o.yes);
  SiteCommands sites(cli.session, cli.dialogs, *book);
  // The paths are handed on in the order of the command line; nothing is sorted here.
  std::vector<fs::path> files;
  for (const std::string& file : o.files)
    files.push_back(PathFromUtf8(file));
  return ExitCodeOf(sites.Import(o.name, files));
}

int RunExport(const SiteOptions& o) {
  const auto book = OpenBook(o.db);
  CliSession cli;
  // Settings.set of the working folder, as synchronisation takes it, then
  // what the options say instead.
  std::error_code ec;
  // Has to come before the days and the report format are chosen, as both may come from these
  // settings. A problem with the file is reported, but the export goes on.
  const std::string broken = cli.commands.LoadSettings(fs::current_path(ec));
  if (!broken.empty())
    SayError(broken);
  // 0 marks "not given": the check on --days admits only kMinArchiveDays to kMaxArchiveDays, so a
  // typed value cannot be taken for it.
  const int days = o.days != 0 ? o.days : cli.session.settings.ArchiveDays();
  // Either flag overrides the settings: --doc gives true, --txt gives false because o.doc is then
  // unset, and with neither the settings decide.
  const bool doc = o.doc || o.txt ? o.doc : cli.session.settings.ReportAsDoc();
  SiteCommands sites(cli.session, cli.dialogs, *book);
  return ExitCodeOf(sites.Export(o.name, PathFromUtf8(o.output), days, doc));
}

int RunRebuild(const SiteOptions& o) {
  const auto book = OpenBook(o.db);
  CliSession cli;
  SiteCommands sites(cli.session, cli.dialogs, *book);
  return ExitCodeOf(sites.Rebuild(o.name));
}

}  // namespace

// All the callbacks share one SiteOptions through copies of the pointer, which keeps it alive
// after this function returns. They write exit_code by reference, so the caller's variable must
// last through parsing.
void AddSiteCommand(CLI::App& app, int& exit_code) {
  auto o = std::make_shared<SiteOptions>();
  CLI::App* site = app.add_subcommand(
      "site", "Объекты базы объектов: добавить, перечислить, показать, переименовать, удалить; "
              "импорт файлов журнала и архива, выгрузка архивного файла, восстановление истории");
  site->require_subcommand(1);
  // Gives each subcommand its own --db, all bound to the same field, so the option is written
  // after the subcommand's name. It returns the command so that it can wrap the call that creates
  // it.
  const auto with_db = [&](CLI::App* cmd) {
    AddBookOption(*cmd, o->db);
    return cmd;
  };

  CLI::App* add = with_db(site->add_subcommand("add", "Добавить объект"));
  add->add_option("name", o->name, "Имя объекта (не повторяется)")->required();
  add->add_option("--address", o->address, "Адрес");
  add->add_option("--contact", o->contact, "Контакт");
  add->add_option("--note", o->note, "Примечание");
  add->add_option("--port", o->port, "Последовательный порт для чтения (\"com N\" или устройство)");
  add->add_option("--speed", o->speed, "Скорость линии в бодах: 1200 или 4800")
      ->check(OneOfNumbers({1200, 4800}));
  add->callback([o, &exit_code] { exit_code = RunAdd(*o); });

  CLI::App* list = with_db(site->add_subcommand("list", "Перечислить объекты по имени"));
  list->add_flag("--csv", o->csv, "В виде CSV (\";\" между ячейками)");
  list->callback([o, &exit_code] { exit_code = RunList(*o); });

  CLI::App* show = with_db(site->add_subcommand(
      "show", "Поля объекта, число считанных журналов и событий, первое и последнее событие"));
  show->add_option("name", o->name, "Объект")->required();
  show->callback([o, &exit_code] { exit_code = RunShow(*o); });

  CLI::App* rename = with_db(site->add_subcommand("rename", "Переименовать объект"));
  // The old name goes into the field that the other subcommands use for their site; only the new
  // one needs a field of its own.
  rename->add_option("old", o->name, "Его имя")->required();
  rename->add_option("new", o->new_name, "Новое имя")->required();
  rename->callback([o, &exit_code] { exit_code = RunRename(*o); });

  CLI::App* remove = with_db(site->add_subcommand(
      "remove", "Удалить объект с его журналами и историей (после вопроса)"));
  remove->add_option("name", o->name, "Объект")->required();
  remove->add_flag("-y,--yes", o->yes, "Отвечать \"Да\" на вопрос");
  remove->callback([o, &exit_code] { exit_code = RunRemove(*o); });

  CLI::App* import = with_db(site->add_subcommand(
      "import", "Файлы журнала или архивный файл в объект, от старых к новым; каждый как считанный "
                "журнал, синхронизированный в историю"));
  import->add_option("name", o->name, "Объект")->required();
  import->add_option("files", o->files, "Файлы журнала или архива (*.mes)")->required();
  import->add_flag("-y,--yes", o->yes, "Отвечать \"Да\" на все вопросы");
  import->callback([o, &exit_code] { exit_code = RunImport(*o); });

  CLI::App* exp = with_db(site->add_subcommand(
      "export", "Записать архивный файл объекта Archive_Journex-KUZ.mes и его отчет: новейшие "
                "дни истории"));
  exp->add_option("name", o->name, "Объект")->required();
  exp->add_option("-o,--output", o->output, "Папка для записи")->required();
  // The range check also keeps 0 free as the mark for "take it from the settings" in RunExport.
  exp->add_option("--days", o->days,
                  "Сколько дней событий хранит архив, от 1 до 366 (по умолчанию из Settings.set, "
                  "иначе 366)")
      ->check(NumberFromTo(kMinArchiveDays, kMaxArchiveDays));
  auto* doc = exp->add_flag("--doc", o->doc, "Отчет с расширением .doc");
  auto* txt = exp->add_flag("--txt", o->txt, "Отчет с расширением .txt");
  doc->excludes(txt);
  exp->callback([o, &exit_code] { exit_code = RunExport(*o); });

  CLI::App* rebuild = with_db(site->add_subcommand(
      "rebuild", "Заново составить историю объекта из ее присоединенных журналов"));
  rebuild->add_option("name", o->name, "Объект")->required();
  rebuild->callback([o, &exit_code] { exit_code = RunRebuild(*o); });
}

}  // namespace journex::cli
