#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/version.hpp"
#include "cli_support.hpp"

namespace journex::cli {

void SetUpCommandLine(CLI::App& app, const std::string& name) {
  // A name such as /tmp/x.mes is a name on every system, never an option.
  app.allow_windows_style_options(false);
  app.name(name);
  app.option_defaults()->group("Параметры");
  app.set_help_flag("-h,--help", "Показать эту справку и выйти");
  app.set_version_flag("--version", name + " " + std::string(kVersion),
                       "Показать версию программы и выйти");
  // The help's own words; the options and the placeholders of their values
  // (TEXT, INT) keep their names. Subcommands made later take the
  // formatter and the option group from here.
  const auto formatter = app.get_formatter();
  for (const auto& [label, text] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Usage", "Вызов"},
           {"OPTIONS", "ПАРАМЕТРЫ"},
           {"SUBCOMMAND", "КОМАНДА"},
           {"SUBCOMMANDS", "КОМАНДЫ"},
           {"Positionals", "Аргументы"},
           {"REQUIRED", "(обязательно)"},
           {"Excludes", "Несовместим с"},
           {"Needs", "Требует"},
       })
    formatter->label(label, text);
}

namespace {

struct DeferredDescription {
  CLI::Option* option;
  std::string (*text)();
};

std::vector<DeferredDescription>& DeferredDescriptions() {
  static std::vector<DeferredDescription> deferred;
  return deferred;
}

struct Translation {
  const char* pattern;  // CLI11's own message
  const char* text;     // ours, with $1, $2, ... for its pieces
};

// CLI11's messages (as of its versions in use) in Russian; the option names
// and values they quote stay as they were typed.
const std::vector<Translation>& Translations() {
  static const std::vector<Translation> table = {
      {R"(A subcommand is required)", "не задана команда"},
      {R"(Requires at least \d+ subcommands)", "не задана команда"},
      {R"((.+) is required)", "не задан обязательный аргумент $1"},
      {R"(Exactly 1 option from \[(.*)\].*)", "нужен ровно один из параметров $1"},
      {R"(At least 1 option from \[(.*)\])", "нужен хотя бы один из параметров $1"},
      {R"(The following argument was not expected: (.*))", "лишний аргумент: $1"},
      {R"(The following arguments were not expected: (.*))", "лишние аргументы: $1"},
      {R"(The value (.*) is not an allowed value for (.+))", "$2: недопустимое значение \"$1\""},
      {R"(Could not convert: (.+) = (.*))", "$1: \"$2\" - не число"},
      {R"((.+): too many inputs for a flag)", "$1: флаг не принимает значения"},
      {R"((.+): Should be true/false or a number)", "$1: нужно true, false или число"},
      {R"((.+) was given a disallowed flag override)", "$1: флаг не принимает значения"},
      {R"((.+): \d+ required .* missing)", "$1: не задано значение"},
      {R"(Expected exactly (\d+) arguments to (.+), got (\d+))",
       "$2: нужно значений: $1, задано: $3"},
      {R"(Expected at least (\d+) arguments to (.+), got (\d+))",
       "$2: нужно значений не меньше $1, задано: $3"},
      {R"((.+): At least (\d+) required but received (\d+))",
       "$1: нужно значений не меньше $2, задано: $3"},
      {R"((.+): At Most (\d+) required but received (\d+))",
       "$1: можно не больше $2 значений, задано: $3"},
      {R"((.+) excludes (.+))", "$1 и $2 нельзя задавать вместе"},
      {R"((.+) requires (.+))", "$1 требует $2"},
      // Validators: the program's own speak Russian already; these are
      // CLI11's.
      {R"((.+): Check (.*) value in \{(.*)\} FAILED)",
       "$1: недопустимое значение \"$2\", нужно одно из: $3"},
      {R"((.+): (.*) not in \{(.*)\})", "$1: недопустимое значение \"$2\", нужно одно из: $3"},
      {R"((.+): Value (.*) not in range (.*) to (.*))",
       "$1: значение $2 вне пределов от $3 до $4"},
  };
  return table;
}

}  // namespace

void DescribeOnHelp(CLI::Option* option, std::string (*text)()) {
  DeferredDescriptions().push_back({option, text});
}

std::string RussianUsageMessage(const std::string& message) {
  // The program's own checks speak Russian already.
  if (std::any_of(message.begin(), message.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return message;
  // The parser lists unexpected arguments last first.
  static const std::regex extras("The following arguments were not expected: (.*)");
  std::smatch listed;
  if (std::regex_match(message, listed, extras)) {
    std::vector<std::string> words;
    std::istringstream in(listed[1].str());
    for (std::string word; in >> word;)
      words.insert(words.begin(), word);
    std::string text = "лишние аргументы:";
    for (const std::string& word : words)
      text += " " + word;
    return text;
  }
  for (const Translation& t : Translations()) {
    const std::regex pattern(t.pattern);
    if (std::regex_match(message, pattern))
      return std::regex_replace(message, pattern, t.text);
  }
  return "ошибка в командной строке: " + message;
}

namespace {

// Every description left for the help, before the help is made.
void DescribeDeferred() {
  for (const DeferredDescription& d : DeferredDescriptions())
    d.option->description(d.text());
  DeferredDescriptions().clear();
}

// The message of a usage error and where to read more: "journex-cli
// export --help" when the command is known.
std::string UsageText(const CLI::App& app, const std::string& message) {
  std::string command = app.get_name();
  for (const CLI::App* sub : app.get_subcommands())
    command += " " + sub->get_name();
  return "Ошибка: " + message + "\nПодробнее: " + command + " --help\n";
}

}  // namespace

int ParseAndRun(CLI::App& app, int argc, char** argv, const std::function<int()>& run) {
  std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  std::vector<char*> utf8_argv;
  for (std::string& argument : arguments)
    utf8_argv.push_back(argument.data());
  utf8_argv.push_back(nullptr);
  for (CLI::App* sub : app.get_subcommands({})) {
    sub->group("Команды");
    if (CLI::Option* help = sub->get_help_ptr())
      help->group("Параметры");
  }
  try {
    app.parse(static_cast<int>(arguments.size()), utf8_argv.data());
    return run();
  } catch (const CLI::CallForHelp&) {
    DescribeDeferred();
    WriteUtf8(stdout, app.help());
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    DescribeDeferred();
    WriteUtf8(stdout, app.help("", CLI::AppFormatMode::All));
    return kExitOk;
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // A command is required, and what stands in its place is none.
    const std::vector<std::string> rest = app.remaining();
    std::string message = RussianUsageMessage(e.what());
    if (app.get_subcommands().empty() && !app.get_subcommands({}).empty() && !rest.empty()) {
      message = rest.front().starts_with("-") ? "неизвестный параметр " + rest.front()
                                              : "неизвестная команда \"" + rest.front() + "\"";
    }
    WriteUtf8(stderr, UsageText(app, message));
    return kExitUsage;
  } catch (const UsageError& e) {
    WriteUtf8(stderr, UsageText(app, e.what()));
    return kExitUsage;
  } catch (const ErrorReport& e) {
    SayError(e.Text());
    return kExitError;
  }
}

}  // namespace journex::cli
