// The printer: output written here goes to the standard input of the
// system's print spooler, started directly (no shell) with the first byte,
// so a print with nothing in it creates no print job.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <string_view>

#include "lists/print_sink.h"
#include "store/status.h"

namespace velmo::lists {

class SpoolerPrintSink : public PrintSink {
 public:
  // `program` is looked up on PATH.
  explicit SpoolerPrintSink(std::string program = "lp");
  ~SpoolerPrintSink() override;
  SpoolerPrintSink(const SpoolerPrintSink&) = delete;
  SpoolerPrintSink& operator=(const SpoolerPrintSink&) = delete;

  store::Status Write(std::string_view bytes) override;
  // Ends the spooler's input and waits for it; an error when it could not
  // be started or did not end successfully. Without any output this does
  // nothing.
  store::Status Finish();
  // True when the last Write failed because the spooler could not be
  // started (the print command shows its open error then).
  bool startFailed() const { return start_failed_; }

 private:
  store::Status Start();

  std::string program_;
  pid_t child_ = -1;
  int input_ = -1;  // our end of the pipe to the spooler
  bool start_failed_ = false;
  struct sigaction previous_pipe_action_ {};
};

}  // namespace velmo::lists
