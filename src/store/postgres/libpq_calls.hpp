// libpq, loaded when a server book is first opened (Linux): a command
// that never reaches a server starts without libpq and the dozen libraries
// it brings (Kerberos, LDAP, TLS), a few milliseconds a command. Included
// after libpq-fe.h; the calls below then go through the loaded library.
// Elsewhere (Windows) libpq is linked as usual and this file adds only an
// empty LibpqWarmUp.
#pragma once

#ifdef JOURNEX_LIBPQ_LAZY

#include <dlfcn.h>
#include <libpq-fe.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "base/error.hpp"
#include "base/text.hpp"

namespace journex {

struct LibpqFunctions {
  decltype(&::PQclear) PQclear;
  decltype(&::PQconnectdbParams) PQconnectdbParams;
  decltype(&::PQconnectionNeedsPassword) PQconnectionNeedsPassword;
  decltype(&::PQconnectionUsedPassword) PQconnectionUsedPassword;
  decltype(&::PQdb) PQdb;
  decltype(&::PQenterPipelineMode) PQenterPipelineMode;
  decltype(&::PQerrorMessage) PQerrorMessage;
  decltype(&::PQexec) PQexec;
  decltype(&::PQexecParams) PQexecParams;
  decltype(&::PQexitPipelineMode) PQexitPipelineMode;
  decltype(&::PQfinish) PQfinish;
  decltype(&::PQgetisnull) PQgetisnull;
  decltype(&::PQgetlength) PQgetlength;
  decltype(&::PQgetResult) PQgetResult;
  decltype(&::PQgetvalue) PQgetvalue;
  decltype(&::PQhost) PQhost;
  decltype(&::PQntuples) PQntuples;
  decltype(&::PQpipelineSync) PQpipelineSync;
  decltype(&::PQport) PQport;
  decltype(&::PQputCopyData) PQputCopyData;
  decltype(&::PQputCopyEnd) PQputCopyEnd;
  decltype(&::PQresultErrorField) PQresultErrorField;
  decltype(&::PQresultErrorMessage) PQresultErrorMessage;
  decltype(&::PQresultStatus) PQresultStatus;
  decltype(&::PQsendQueryParams) PQsendQueryParams;
  decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor;
  decltype(&::PQstatus) PQstatus;
  decltype(&::PQtransactionStatus) PQtransactionStatus;
  decltype(&::PQuser) PQuser;
  // From the TLS library libpq brings (OpenSSL), when it is that one.
  int (*RAND_bytes)(unsigned char*, int) = nullptr;
};

// The library's functions; an ErrorReport when it is not installed.
inline const LibpqFunctions& LibpqCalls() {
  static const LibpqFunctions* loaded = [] {
    static LibpqFunctions calls{};
    void* library = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
      return static_cast<const LibpqFunctions*>(nullptr);
    bool complete = true;
    const auto Load = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      complete = complete && function != nullptr;
    };
    Load(calls.PQclear, "PQclear");
    Load(calls.PQconnectdbParams, "PQconnectdbParams");
    Load(calls.PQconnectionNeedsPassword, "PQconnectionNeedsPassword");
    Load(calls.PQconnectionUsedPassword, "PQconnectionUsedPassword");
    Load(calls.PQdb, "PQdb");
    Load(calls.PQenterPipelineMode, "PQenterPipelineMode");
    Load(calls.PQerrorMessage, "PQerrorMessage");
    Load(calls.PQexec, "PQexec");
    Load(calls.PQexecParams, "PQexecParams");
    Load(calls.PQexitPipelineMode, "PQexitPipelineMode");
    Load(calls.PQfinish, "PQfinish");
    Load(calls.PQgetisnull, "PQgetisnull");
    Load(calls.PQgetlength, "PQgetlength");
    Load(calls.PQgetResult, "PQgetResult");
    Load(calls.PQgetvalue, "PQgetvalue");
    Load(calls.PQhost, "PQhost");
    Load(calls.PQntuples, "PQntuples");
    Load(calls.PQpipelineSync, "PQpipelineSync");
    Load(calls.PQport, "PQport");
    Load(calls.PQputCopyData, "PQputCopyData");
    Load(calls.PQputCopyEnd, "PQputCopyEnd");
    Load(calls.PQresultErrorField, "PQresultErrorField");
    Load(calls.PQresultErrorMessage, "PQresultErrorMessage");
    Load(calls.PQresultStatus, "PQresultStatus");
    Load(calls.PQsendQueryParams, "PQsendQueryParams");
    Load(calls.PQsetNoticeProcessor, "PQsetNoticeProcessor");
    Load(calls.PQstatus, "PQstatus");
    Load(calls.PQtransactionStatus, "PQtransactionStatus");
    Load(calls.PQuser, "PQuser");
    calls.RAND_bytes = reinterpret_cast<int (*)(unsigned char*, int)>(dlsym(library, "RAND_bytes"));
    return complete ? static_cast<const LibpqFunctions*>(&calls) : nullptr;
  }();
  if (loaded == nullptr)
    throw ErrorReport(Ru("Для работы с базой объектов на сервере нужна библиотека libpq "
                         "(пакет libpq5)."));
  return *loaded;
}

// While a connection is being made, OpenSSL sets itself up (its
// configuration, the random generator it seeds) on another thread: once a
// process, about a millisecond that libpq would otherwise spend after the
// server's first answer (a password's salt, a TLS handshake) and that
// passes here while the server starts the session. Joined when it goes.
class LibpqWarmUp {
 public:
  LibpqWarmUp() {
    static std::atomic<bool> started{false};
    const auto generate = LibpqCalls().RAND_bytes;
    if (generate == nullptr || started.exchange(true))
      return;
    try {
      thread_ = std::thread([generate] {
        unsigned char byte = 0;
        generate(&byte, 1);
      });
    } catch (const std::system_error&) {
      // No thread: libpq sets OpenSSL up itself.
    }
  }
  ~LibpqWarmUp() {
    if (thread_.joinable())
      thread_.join();
  }
  LibpqWarmUp(const LibpqWarmUp&) = delete;
  LibpqWarmUp& operator=(const LibpqWarmUp&) = delete;

 private:
  std::thread thread_;
};

}  // namespace journex

#define PQclear(...) ::journex::LibpqCalls().PQclear(__VA_ARGS__)
#define PQconnectdbParams(...) ::journex::LibpqCalls().PQconnectdbParams(__VA_ARGS__)
#define PQconnectionNeedsPassword(...) ::journex::LibpqCalls().PQconnectionNeedsPassword(__VA_ARGS__)
#define PQconnectionUsedPassword(...) ::journex::LibpqCalls().PQconnectionUsedPassword(__VA_ARGS__)
#define PQdb(...) ::journex::LibpqCalls().PQdb(__VA_ARGS__)
#define PQenterPipelineMode(...) ::journex::LibpqCalls().PQenterPipelineMode(__VA_ARGS__)
#define PQerrorMessage(...) ::journex::LibpqCalls().PQerrorMessage(__VA_ARGS__)
#define PQexec(...) ::journex::LibpqCalls().PQexec(__VA_ARGS__)
#define PQexecParams(...) ::journex::LibpqCalls().PQexecParams(__VA_ARGS__)
#define PQexitPipelineMode(...) ::journex::LibpqCalls().PQexitPipelineMode(__VA_ARGS__)
#define PQfinish(...) ::journex::LibpqCalls().PQfinish(__VA_ARGS__)
#define PQgetisnull(...) ::journex::LibpqCalls().PQgetisnull(__VA_ARGS__)
#define PQgetlength(...) ::journex::LibpqCalls().PQgetlength(__VA_ARGS__)
#define PQgetResult(...) ::journex::LibpqCalls().PQgetResult(__VA_ARGS__)
#define PQgetvalue(...) ::journex::LibpqCalls().PQgetvalue(__VA_ARGS__)
#define PQhost(...) ::journex::LibpqCalls().PQhost(__VA_ARGS__)
#define PQntuples(...) ::journex::LibpqCalls().PQntuples(__VA_ARGS__)
#define PQpipelineSync(...) ::journex::LibpqCalls().PQpipelineSync(__VA_ARGS__)
#define PQport(...) ::journex::LibpqCalls().PQport(__VA_ARGS__)
#define PQputCopyData(...) ::journex::LibpqCalls().PQputCopyData(__VA_ARGS__)
#define PQputCopyEnd(...) ::journex::LibpqCalls().PQputCopyEnd(__VA_ARGS__)
#define PQresultErrorField(...) ::journex::LibpqCalls().PQresultErrorField(__VA_ARGS__)
#define PQresultErrorMessage(...) ::journex::LibpqCalls().PQresultErrorMessage(__VA_ARGS__)
#define PQresultStatus(...) ::journex::LibpqCalls().PQresultStatus(__VA_ARGS__)
#define PQsendQueryParams(...) ::journex::LibpqCalls().PQsendQueryParams(__VA_ARGS__)
#define PQsetNoticeProcessor(...) ::journex::LibpqCalls().PQsetNoticeProcessor(__VA_ARGS__)
#define PQstatus(...) ::journex::LibpqCalls().PQstatus(__VA_ARGS__)
#define PQtransactionStatus(...) ::journex::LibpqCalls().PQtransactionStatus(__VA_ARGS__)
#define PQuser(...) ::journex::LibpqCalls().PQuser(__VA_ARGS__)

#else

namespace journex {
struct LibpqWarmUp {
  LibpqWarmUp() {}  // nothing to do, and not an unused variable
};
}  // namespace journex

#endif
