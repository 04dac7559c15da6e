// A file system that names and counts every step it passes on to another one, and fails
// one chosen step.
//
// A step is a call that reaches the files: a FileSystem call, or a read, write, close or
// sync of a file opened through it. Its name is the call and the file it touches, written
// as the program gave it (a bare name, or a path where the program passed one):
//
//   open_read NAME     open_write NAME    open_append NAME    open_new NAME
//   read NAME          write NAME         close NAME          sync NAME
//   remove NAME        rename FROM TO     size NAME           resize NAME
//   read_at NAME       make_directory PATH                    change_directory PATH
//   exists NAME        sync_directory PATH
//   facts NAME         seek NAME          (of a file open for reading; read_at too)
//
// so "open_read CALLS1.LOG", "write SPEEDATA.TXT", "rename SPEEDATA.TMP SPEEDATA.CHK".
// undo_append and cut_back are not steps: they pass through uncounted and never fail.
//
// Steps are numbered from 1 in the order they are taken. The failing step gives the failure
// kInjected; a failing close still closes the file. The call it stands for is not made,
// except for that close.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/forwarding_files.hpp"

namespace qlx::test {

// The step to fail: none, the step of a number, or the `occurrence`-th step of a name. It
// converts from a number or a name, so that either stands where a failing step is wanted:
// StepFileSystem files(3), files("write BULL3"), files({"read SPEEDATA.TXT", 2}).
struct FailingStep {
  FailingStep() = default;
  // Step `number`, counted from 1 over every step; 0 fails none.
  FailingStep(int step_number) : number(step_number) {}
  FailingStep(std::string step_name, int nth = 1) : name(std::move(step_name)), occurrence(nth) {}
  FailingStep(const char* step_name, int nth = 1) : FailingStep(std::string(step_name), nth) {}

  int number = 0;      // used when `name` is empty
  std::string name;    // a step name as StepFileSystem writes it
  int occurrence = 1;  // counted from 1 over the steps of that name
};

class StepFileSystem final : public ForwardingFileSystem {
 public:
  explicit StepFileSystem(FailingStep failing = {}, FileSystem& inner = os_file_system())
      : ForwardingFileSystem(inner), failing_(std::move(failing)) {}

  // The names of the steps taken so far, in order: step n is steps()[n - 1].
  const std::vector<std::string>& steps() const { return steps_; }
  // The number of steps taken so far.
  int count() const { return static_cast<int>(steps_.size()); }
  // True when the chosen step has been taken (and failed).
  bool failed() const { return failed_; }

  Outcome<std::unique_ptr<ByteSource>> open_read(const std::string& name) override;
  Outcome<std::unique_ptr<ByteSink>> open_write(const std::string& name) override;
  Outcome<std::unique_ptr<ByteSink>> open_new(const std::string& name,
                                              const std::string& access_of) override;
  Outcome<std::unique_ptr<ByteSink>> open_append(const std::string& name, Links links) override;
  Outcome<RemoveResult> remove(const std::string& name) override;
  Outcome<Done> rename(const std::string& from, const std::string& to) override;
  Outcome<std::uintmax_t> size(const std::string& name) override;
  Outcome<Done> resize(const std::string& name, std::uintmax_t size, Links links) override;
  Outcome<std::string> read_at(const std::string& name, std::uintmax_t offset,
                               std::size_t count) override;
  Outcome<Done> make_directory(const std::string& path) override;
  Outcome<Done> change_directory(const std::string& path) override;
  Outcome<bool> exists(const std::string& name) override;
  Outcome<Done> sync_directory(const std::string& path) override;

  // Why the failing step failed.
  static constexpr const char* kInjected = "the test failed this step";

 private:
  class Source;
  class Sink;

  // Takes one step of that name; false when it is the one to fail.
  bool take(std::string step);
  Outcome<std::unique_ptr<ByteSink>> sink(Outcome<std::unique_ptr<ByteSink>> inner,
                                          const std::string& name);

  FailingStep failing_;
  std::vector<std::string> steps_;
  int named_seen_ = 0;  // the steps taken so far of the failing step's name
  bool failed_ = false;
};

}  // namespace qlx::test
