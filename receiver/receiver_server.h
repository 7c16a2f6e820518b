#pragma once
// The HTTP(S) side of kerv-receiver: POST /cgi-bin/ipreg.exe with the parts
// "version" and "stamp" (docs/internet-registration.md); every registration
// it understands gets status 200 and a reply line, "0 ;registered" when it was
// stored (docs/receiver.md lists the others).
//
// Requests run on a pool of worker threads with read and write timeouts, so
// a slow or silent client holds one worker for a while and nobody else.
#include <cstdio>
#include <memory>
#include <string>

#include "receiver/command_line.h"
#include "receiver/registration_store.h"

inline constexpr const char* kRegistrationPath = "/cgi-bin/ipreg.exe";

class ReceiverServer {
 public:
  // `store` must outlive the server; one line per answered request goes to
  // `log` (may be null).
  ReceiverServer(const ServeOptions& options, RegistrationStore* store, std::FILE* log);
  ~ReceiverServer();
  ReceiverServer(const ReceiverServer&) = delete;
  ReceiverServer& operator=(const ReceiverServer&) = delete;

  // Loads the certificate (HTTPS) and binds the listening socket; from then
  // on connections wait in its queue. False, with the reason in `error`,
  // when that fails.
  bool Bind(std::string* error);

  // The URL of the registration script, such as
  // "http://127.0.0.1:8080/cgi-bin/ipreg.exe". Valid after Bind.
  std::string Url() const;

  // Serves until Stop. Returns when every worker has finished.
  void Run();

  // Makes Run return: no new connections are taken, requests still being
  // read are cut, handlers that are running finish. Callable from any thread
  // and more than once; a Stop before Run makes Run return at once.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
