// journex-cli db init URL | db grant USER technician|admin [--db URL]: a
// site book on a PostgreSQL server set up, and its users given their role.
#include <CLI/CLI.hpp>
#include <memory>

#include "base/error.hpp"
#include "base/text.hpp"
#include "book_options.hpp"
#include "cli_support.hpp"
#include "store/postgres/postgres_book.hpp"

namespace journex::cli {
namespace {

struct DbOptions {
  std::string db;
  std::string user;
  std::string role;
};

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
  const BookRole role = o.role == "admin" ? BookRole::kAdmin : BookRole::kTechnician;
  try {
    GrantBookRole(ServerLocation(o.db), o.user, role, AskPasswordOnTerminal);
  } catch (const ErrorReport& error) {
    cli.dialogs.Error(error.Text());
    return kExitError;
  }
  cli.dialogs.Status(Ru("Пользователь '") + ToCp1251(o.user) +
                     (role == BookRole::kAdmin ? Ru("' теперь администратор базы объектов.")
                                               : Ru("' теперь техник базы объектов.")));
  return kExitOk;
}

}  // namespace

void AddDbCommand(CLI::App& app, int& exit_code) {
  auto o = std::make_shared<DbOptions>();
  CLI::App* db = app.add_subcommand(
      "db", "A site book on a PostgreSQL server: set it up, give its users their roles");
  db->require_subcommand(1);

  CLI::App* init = db->add_subcommand(
      "init", "Create or update the book's tables on the server and the roles "
              "journex_technician (read, add sites and reads, synchronise) and journex_admin "
              "(also rename and remove sites)");
  init->add_option("url", o->db,
                   "The server's database: postgresql://USER@HOST[:PORT]/DB?..., "
                   "postgres://..., service=NAME")
      ->required();
  init->callback([o, &exit_code] { exit_code = RunInit(*o); });

  CLI::App* grant = db->add_subcommand(
      "grant", "Make a login of the server a technician or an administrator of the book");
  grant->add_option("user", o->user, "The login (made on the server beforehand)")->required();
  grant->add_option("role", o->role, "technician or admin")
      ->required()
      ->check(CLI::IsMember({"technician", "admin"}));
  AddBookOption(*grant, o->db);
  grant->callback([o, &exit_code] { exit_code = RunGrant(*o); });
}

}  // namespace journex::cli
