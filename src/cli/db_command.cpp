// journex-cli db init URL | db grant USER technician|admin [--db URL]: a
// site book on a PostgreSQL server set up, and its users given their role.
#include <CLI/CLI.hpp>
#include <memory>

#include "base/error.hpp"
#include "base/text.hpp"
#include "book_options.hpp"
#include "cli_support.hpp"
#include "validators.hpp"
#include "store/postgres/postgres_book.hpp"

namespace journex::cli {
namespace {

// Shared by both subcommands: init fills only `db`, grant all three.
struct DbOptions {
  std::string db;
  std::string user;
  std::string role;
};

// Refuses a location that is a file before any server work starts. Both callers call it inside
// their try block, so its ErrorReport is shown through the dialogs and ends in exit code 3 like a
// failure of the server call itself.
std::string ServerLocation(const std::string& given) {
  const std::string location = ChosenBookLocation(given);
  if (!IsServerLocation(location))
    throw ErrorReport(Ru("Команда db работает с базой объектов на сервере PostgreSQL: укажите "
                         "postgresql://ПОЛЬЗОВАТЕЛЬ@СЕРВЕР/БАЗА."));
  return location;
}

int RunInit(const DbOptions& o) {
  CliSession cli;
  try {
    InitServerBook(ServerLocation(o.db), AskPasswordOnTerminal);
  } catch (const ErrorReport& error) {
    cli.dialogs.Error(error.Text());
    return kExitError;
  }
  cli.dialogs.Status(Ru("База объектов на сервере готова; роли journex_technician и "
                        "journex_admin созданы."));
  return kExitOk;
}

int RunGrant(const DbOptions& o) {
  CliSession cli;
  // Any word but "admin" would mean technician here; the check on the role option is what keeps
  // other words out.
  const BookRole role = o.role == "admin" ? BookRole::kAdmin : BookRole::kTechnician;
  try {
    GrantBookRole(ServerLocation(o.db), o.user, role, AskPasswordOnTerminal);
  } catch (const ErrorReport& error) {
    cli.dialogs.Error(error.Text());
    return kExitError;
  }
  // The name arrives as UTF-8 from the command line, while the message is built in Windows-1251,
  // so it must be converted before joining.
  cli.dialogs.Status(Ru("Пользователь '") + ToCp1251(o.user) +
                     (role == BookRole::kAdmin ? Ru("' теперь администратор базы объектов.")
                                               : Ru("' теперь техник базы объектов.")));
  return kExitOk;
}

}  // namespace

void AddDbCommand(CLI::App& app, int& exit_code) {
  // The callbacks run after this function has returned. Each holds a copy of the shared pointer,
  // which keeps the strings bound to the options alive; `exit_code` is captured by reference and
  // must outlive the parse.
  auto o = std::make_shared<DbOptions>();
  CLI::App* db = app.add_subcommand(
      "db", "База объектов на сервере PostgreSQL: подготовить ее, дать ее пользователям роли");
  // Exactly one of init and grant must follow "db".
  db->require_subcommand(1);

  CLI::App* init = db->add_subcommand(
      "init", "Создать или обновить таблицы базы на сервере и роли journex_technician "
              "(читать, добавлять объекты и журналы, синхронизировать) и journex_admin (также "
              "переименовывать и удалять объекты)");
  // The positional URL goes into the same field as grant's --db, but is required: init never falls
  // back to a default location, so a server is set up only when named explicitly.
  init->add_option("url", o->db,
                   "База на сервере: postgresql://ПОЛЬЗОВАТЕЛЬ@УЗЕЛ[:ПОРТ]/БАЗА?..., "
                   "postgres://..., service=ИМЯ")
      ->required();
  init->callback([o, &exit_code] { exit_code = RunInit(*o); });

  CLI::App* grant = db->add_subcommand(
      "grant", "Сделать пользователя сервера техником или администратором базы");
  grant->add_option("user", o->user, "Имя пользователя (заранее созданного на сервере)")->required();
  grant->add_option("role", o->role, "technician (техник) или admin (администратор)")
      ->required()
      ->check(OneOfNames({"technician", "admin"}));
  // Optional here: without --db, ServerLocation takes the default choice and refuses it if it is
  // not a server.
  AddBookOption(*grant, o->db);
  grant->callback([o, &exit_code] { exit_code = RunGrant(*o); });
}

}  // namespace journex::cli
