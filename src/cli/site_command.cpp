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
#include "settings/settings.hpp"

namespace journex::cli {
namespace fs = std::filesystem;

namespace {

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

// A cell of the site list's CSV: quoted when it holds ";", a quote or a
// line end.
std::string CsvCell(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos)
    return text;
  std::string cell = "\"";
  for (const char c : text) {
    if (c == '"')
      cell += '"';
    cell += c;
  }
  return cell + "\"";
}

void Print(const std::string& utf8) {
  WriteUtf8(stdout, utf8);
}

// The date and time of a history line, or the marker's text.
std::string EventMoment(const std::string& line) {
  if (line.size() >= 17 && line[8] == kSeparator)
    return ToUtf8(line.substr(0, 8) + " " + line.substr(9, 8));
  return ToUtf8(line);
}

int RunAdd(const SiteOptions& o) {
  const auto book = OpenBook(o.db);
  CliSession cli;
  try {
    book->AddSite({.name = o.name, .address = o.address, .contact = o.contact, .note = o.note,
                   .port = o.port, .speed = o.speed});
  } catch (const ErrorReport& error) {
    cli.dialogs.Error(error.Text());
    return kExitError;
  }
  cli.dialogs.Status(Ru("Объект '") + ToCp1251(o.name) + Ru("' добавлен в базу объектов."));
  return kExitOk;
}

int RunList(const SiteOptions& o) {
  const auto book = OpenBook(o.db);
  const std::vector<Site> sites = book->Sites();
  if (o.csv) {
    std::string text = "\xEF\xBB\xBF";
    text += "Объект;Адрес;Контакт;Примечание;Порт;Скорость;Создан\r\n";
    for (const Site& s : sites) {
      text += CsvCell(s.fields.name) + ";" + CsvCell(s.fields.address) + ";" +
              CsvCell(s.fields.contact) + ";" + CsvCell(s.fields.note) + ";" +
              CsvCell(s.fields.port) + ";" + (s.fields.speed ? std::to_string(s.fields.speed) : "") +
              ";" + s.created + "\r\n";
    }
    Print(text);
    return kExitOk;
  }
  for (const Site& s : sites) {
    std::string line = s.fields.name;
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
  try {
    const std::optional<Site> site = book->FindSite(o.name);
    if (!site)
      throw ErrorReport(UnknownSiteMessage(o.name));
    book->RenameSite(site->id, o.new_name);
  } catch (const ErrorReport& error) {
    cli.dialogs.Error(error.Text());
    return kExitError;
  }
  cli.dialogs.Status(Ru("Объект '") + ToCp1251(o.name) + Ru("' переименован в '") +
                     ToCp1251(o.new_name) + "'.");
  return kExitOk;
}

int RunRemove(const SiteOptions& o) {
  const auto book = OpenBook(o.db);
  CliSession cli(o.yes);
  SiteCommands sites(cli.session, cli.dialogs, *book);
  return ExitCodeOf(sites.Remove(o.name));
}

int RunImport(const SiteOptions& o) {
  const auto book = OpenBook(o.db);
  CliSession cli(o.yes);
  SiteCommands sites(cli.session, cli.dialogs, *book);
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
  const std::string broken = cli.commands.LoadSettings(fs::current_path(ec));
  if (!broken.empty())
    SayError(broken);
  const int days = o.days != 0 ? o.days : cli.session.settings.ArchiveDays();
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

void AddSiteCommand(CLI::App& app, int& exit_code) {
  auto o = std::make_shared<SiteOptions>();
  CLI::App* site = app.add_subcommand(
      "site", "The sites of the site book: add, list, show, rename and remove them, import "
              "journal and archive files, export the archive file, rebuild a history");
  site->require_subcommand(1);
  const auto with_db = [&](CLI::App* cmd) {
    AddBookOption(*cmd, o->db);
    return cmd;
  };

  CLI::App* add = with_db(site->add_subcommand("add", "Add a site"));
  add->add_option("name", o->name, "The site's name (unique)")->required();
  add->add_option("--address", o->address, "Address");
  add->add_option("--contact", o->contact, "Contact");
  add->add_option("--note", o->note, "Note");
  add->add_option("--port", o->port, "Serial port to read it with (\"com N\" or a device)");
  add->add_option("--speed", o->speed, "Line speed in baud")->check(CLI::IsMember({1200, 4800}));
  add->callback([o, &exit_code] { exit_code = RunAdd(*o); });

  CLI::App* list = with_db(site->add_subcommand("list", "List the sites by name"));
  list->add_flag("--csv", o->csv, "As CSV (\";\" between cells)");
  list->callback([o, &exit_code] { exit_code = RunList(*o); });

  CLI::App* show = with_db(site->add_subcommand(
      "show", "A site's fields, its number of reads and events, its first and last event"));
  show->add_option("name", o->name, "The site")->required();
  show->callback([o, &exit_code] { exit_code = RunShow(*o); });

  CLI::App* rename = with_db(site->add_subcommand("rename", "Rename a site"));
  rename->add_option("old", o->name, "Its name")->required();
  rename->add_option("new", o->new_name, "The new name")->required();
  rename->callback([o, &exit_code] { exit_code = RunRename(*o); });

  CLI::App* remove = with_db(site->add_subcommand(
      "remove", "Remove a site with its reads and history (after asking)"));
  remove->add_option("name", o->name, "The site")->required();
  remove->add_flag("-y,--yes", o->yes, "Answer Yes to the question");
  remove->callback([o, &exit_code] { exit_code = RunRemove(*o); });

  CLI::App* import = with_db(site->add_subcommand(
      "import", "Journal files or an archive file into a site, oldest first, each a read "
                "synchronised into its history"));
  import->add_option("name", o->name, "The site")->required();
  import->add_option("files", o->files, "Journal or archive files (*.mes)")->required();
  import->add_flag("-y,--yes", o->yes, "Answer Yes to every question");
  import->callback([o, &exit_code] { exit_code = RunImport(*o); });

  CLI::App* exp = with_db(site->add_subcommand(
      "export", "Write the site's archive file Archive_Journex-KUZ.mes and its report, the "
                "history's newest days"));
  exp->add_option("name", o->name, "The site")->required();
  exp->add_option("-o,--output", o->output, "The folder to write into")->required();
  exp->add_option("--days", o->days,
                  "Days of events the archive keeps, 1 to 366 (default: Settings.set, else 366)")
      ->check(CLI::Range(kMinArchiveDays, kMaxArchiveDays));
  auto* doc = exp->add_flag("--doc", o->doc, "Name the report *.doc");
  auto* txt = exp->add_flag("--txt", o->txt, "Name the report *.txt");
  doc->excludes(txt);
  exp->callback([o, &exit_code] { exit_code = RunExport(*o); });

  CLI::App* rebuild = with_db(site->add_subcommand(
      "rebuild", "Make the site's history again from its joined reads"));
  rebuild->add_option("name", o->name, "The site")->required();
  rebuild->callback([o, &exit_code] { exit_code = RunRebuild(*o); });
}

}  // namespace journex::cli
