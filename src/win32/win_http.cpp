/*
 * Performs one blocking HTTP GET through WinHTTP functions that are looked up at run time. A
 * request first obtains the shared function table, then opens a session, a connection and a
 * request handle, each from the one before, and sends. The status is judged before the body is
 * read piece by piece into one string. A failed call, a status outside 200 to 299, an overlong
 * body and a late one end in THttpError, and the handles close on those paths as on the normal
 * one.
 */
#include "win32/win_http.h"

#include "win32/handles.h"
#include "win32/system_library.h"
#include "win32/wide.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>

namespace tindrel::win32 {
namespace {

// WinHTTP's functions, from the library loaded at the first request.
struct TWinHttp {
  // The library member is declared before the pointers, so it is initialised before this body
  // looks anything up.
  TWinHttp() {
    library.Find(&Open, "WinHttpOpen");
    library.Find(&SetTimeouts, "WinHttpSetTimeouts");
    library.Find(&Connect, "WinHttpConnect");
    library.Find(&OpenRequest, "WinHttpOpenRequest");
    library.Find(&SetOption, "WinHttpSetOption");
    library.Find(&SendRequest, "WinHttpSendRequest");
    library.Find(&ReceiveResponse, "WinHttpReceiveResponse");
    library.Find(&QueryHeaders, "WinHttpQueryHeaders");
    library.Find(&QueryDataAvailable, "WinHttpQueryDataAvailable");
    library.Find(&ReadData, "WinHttpReadData");
    library.Find(&CloseHandle, "WinHttpCloseHandle");
  }
  TSystemLibrary library{L"winhttp.dll"};
  // decltype takes the signature and calling convention from winhttp.h without making a link-time
  // reference to the function.
  decltype(::WinHttpOpen)* Open = nullptr;
  decltype(::WinHttpSetTimeouts)* SetTimeouts = nullptr;
  decltype(::WinHttpConnect)* Connect = nullptr;
  decltype(::WinHttpOpenRequest)* OpenRequest = nullptr;
  decltype(::WinHttpSetOption)* SetOption = nullptr;
  decltype(::WinHttpSendRequest)* SendRequest = nullptr;
  decltype(::WinHttpReceiveResponse)* ReceiveResponse = nullptr;
  decltype(::WinHttpQueryHeaders)* QueryHeaders = nullptr;
  decltype(::WinHttpQueryDataAvailable)* QueryDataAvailable = nullptr;
  decltype(::WinHttpReadData)* ReadData = nullptr;
  decltype(::WinHttpCloseHandle)* CloseHandle = nullptr;
};

// Loaded once; a failure is an HTTP failure of the request, and the next
// request tries again.
const TWinHttp& WinHttp() {
  try {
    // A static whose constructor throws stays uninitialised, so the next call runs it again. It
    // has to stand inside the try for its error to be translated.
    static const TWinHttp api;
    return api;
  } catch (const std::exception& error) {
    throw platform::THttpError(error.what());
  }
}

// A handle exists only once the library is loaded.
void CloseInternetHandle(HINTERNET handle) noexcept { WinHttp().CloseHandle(handle); }

// A WinHTTP session, connection or request.
using UniqueInternet = UniqueHandle<traits::NullInvalid<HINTERNET, CloseInternetHandle>>;

[[noreturn]] void Fail(const platform::THttpRequest& request, std::string_view call) {
  // Read first, because building the message may itself change the thread's last error.
  const DWORD code = ::GetLastError();
  throw platform::THttpError(std::string(call) + " failed for " + request.host + ":" +
                             std::to_string(request.port) + request.path + " (error " + std::to_string(code) + ")");
}

int Milliseconds(std::chrono::milliseconds duration) {
  // WinHTTP takes 0 as no time-out at all, so zero and negative durations become 1 ms; the upper
  // bound keeps the cast within int.
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(duration.count(), 1, 0x7FFFFFFF));
}

}  // namespace

std::string TWinHttpClient::Get(const platform::THttpRequest& request) {
  const TWinHttp& api = WinHttp();
  // The handles are declared as session, connection, request; destructors run in reverse, so each
  // closes before the one it came from.
  const UniqueInternet session(api.Open(L"Tindrel", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                          WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) Fail(request, "WinHttpOpen");
  const int connect = Milliseconds(request.connect_timeout);
  const int read = Milliseconds(request.read_timeout);
  if (!api.SetTimeouts(session.get(), connect, connect, read, read)) Fail(request, "WinHttpSetTimeouts");

  const UniqueInternet connection(api.Connect(session.get(), Widen(request.host).c_str(), request.port, 0));
  if (!connection) Fail(request, "WinHttpConnect");
  // The path comes encoded; WinHTTP sends it as it is.
  const DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                      (request.secure ? WINHTTP_FLAG_SECURE : 0);
  const UniqueInternet http_request(api.OpenRequest(connection.get(), L"GET", Widen(request.path).c_str(), nullptr,
                                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  if (!http_request) Fail(request, "WinHttpOpenRequest");
  // The wait for the answer's headers has a time-out of its own, which the
  // session's do not set.
  DWORD response_timeout = static_cast<DWORD>(read);
  if (!api.SetTimeouts(http_request.get(), connect, connect, read, read) ||
      !api.SetOption(http_request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_timeout,
                     sizeof response_timeout)) {
    Fail(request, "WinHttpSetOption(time-outs)");
  }
  if (!api.SendRequest(http_request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    Fail(request, "WinHttpSendRequest");
  }
  if (!api.ReceiveResponse(http_request.get(), nullptr)) Fail(request, "WinHttpReceiveResponse");
  const auto deadline = std::chrono::steady_clock::now() + request.read_timeout;

  DWORD status = 0;
  DWORD size = sizeof status;
  // The number flag makes WinHTTP write a DWORD instead of text, and size must hold the buffer's
  // size beforehand.
  if (!api.QueryHeaders(http_request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    Fail(request, "WinHttpQueryHeaders");
  }
  if (status < 200 || status >= 300) {
    throw platform::THttpError("HTTP status " + std::to_string(status) + " from " + request.host + request.path);
  }

  std::string body;
  for (;;) {
    DWORD available = 0;
    if (!api.QueryDataAvailable(http_request.get(), &available)) Fail(request, "WinHttpQueryDataAvailable");
    if (available == 0) break;  // the end of the body
    // Checked before the string grows, so an overlong answer costs no further memory. With a limit
    // of 1000, 900 bytes plus 100 pass and 900 plus 101 throw.
    if (body.size() + available > platform::kMaxHttpBody) {
      throw platform::THttpError("the answer of " + request.host + request.path + " is longer than allowed");
    }
    const std::size_t offset = body.size();
    // Grown to the announced size, then cut to what was read: 1000 bytes with 500 available become
    // 1500, and if only 400 arrive the body ends at 1400.
    body.resize(offset + available);
    DWORD got = 0;
    if (!api.ReadData(http_request.get(), body.data() + offset, available, &got)) Fail(request, "WinHttpReadData");
    body.resize(offset + got);
    // Tested after each piece, so a wait inside a call can overrun the deadline before it is
    // noticed, and a last piece that arrives late still fails the request.
    if (std::chrono::steady_clock::now() > deadline) {
      throw platform::THttpError("the answer of " + request.host + request.path + " took too long");
    }
  }
  return body;
}

}  // namespace tindrel::win32
