/*
 * Runs a program in a forked child and gives back what it wrote and how it ended. The parent
 * builds the argument and environment arrays; the child redirects its standard streams, changes
 * directory and becomes the program. The output goes to a scratch file, read only after the wait,
 * so long output cannot fill a pipe and block the child.
 */
#include "support/command.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "support/scratch.hpp"

extern char** environ;

namespace qlx::test {
namespace {

std::string_view setting_name(std::string_view setting) {
  return setting.substr(0, setting.find('='));
}

// Our environment with `changes` in place of the settings of the same names.
std::vector<std::string> changed_environment(const std::vector<std::string>& changes) {
  std::vector<std::string> settings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view setting(*entry);
    bool replaced = false;
    for (const std::string& change : changes) {
      // Whole names are compared: a change PATH=/a drops an inherited PATH=/usr/bin but keeps
      // PATHEXT=x.
      replaced = replaced || setting_name(change) == setting_name(setting);
    }
    if (!replaced) settings.emplace_back(setting);
  }
  settings.insert(settings.end(), changes.begin(), changes.end());
  return settings;
}

// The pointers lead into `texts`, which must outlive them unchanged; exec needs the null at the
// end.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

CommandResult run_command(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& env, const std::string& directory) {
  CommandResult result;
  if (arguments.empty()) return result;
  const ScratchDirectory io;
  const std::string output_name = io / "output";
  // Everything the child needs is made before the fork.
  std::vector<std::string> argument_texts = arguments;
  std::vector<std::string> settings = changed_environment(env);
  const std::vector<char*> argv = pointers(argument_texts);
  std::vector<char*> envp = pointers(settings);

  const pid_t child = ::fork();
  if (child == 0) {
    const int input = ::open("/dev/null", O_RDONLY);
    const int output = ::open(output_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Both output streams share one descriptor and so one file offset: neither overwrites the
    // other.
    if (input < 0 || output < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
        ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0 ||
        (!directory.empty() && ::chdir(directory.c_str()) != 0)) {
      ::_exit(127);
    }
    // execvp searches the PATH found in environ, so this comes first to let a PATH in `env` decide
    // which program runs.
    environ = envp.data();
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
  result.output = read_file(output_name);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace qlx::test
