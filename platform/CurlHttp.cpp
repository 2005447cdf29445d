// Plain HTTP GET over libcurl; see CurlHttp.h. One easy handle per request:
// user agent "VexomHttp", no proxy (not even one from the environment), no
// cached answer, no redirects, HTTP only, and short time-outs. The body is
// capped in the write callback, which ends the transfer as soon as the cap
// is full, so a flooding server is cut off at once rather than read to its end.
#include "platform/CurlHttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

constexpr const char* kUserAgent = "VexomHttp";
constexpr long kConnectTimeoutMs = 3000;  // a dead or unreachable host
constexpr long kTotalTimeoutMs = 5000;    // a server that never answers or trickles

struct Transfer {
  std::string body;
  std::size_t maxBytes = 0;
  bool capped = false;  // the transfer was ended by the cap, not by a fault
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t bytes = size * count;
  std::size_t room = transfer->maxBytes - transfer->body.size();
  std::size_t take = std::min(bytes, room);
  transfer->body.append(data, take);
  if (take < bytes) {
    // Returning less than was handed over makes libcurl end the transfer.
    transfer->capped = true;
    return take;
  }
  return bytes;
}

bool globalInit() {
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}

}  // namespace

HttpResponse curlHttpGet(const std::string& url, std::size_t maxBytes) {
  HttpResponse response;
  if (!globalInit()) return response;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return response;

  Transfer transfer;
  transfer.maxBytes = maxBytes;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // direct connection, whatever the environment says
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM, safe beside other threads
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

  CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);

  bool cutByCap = result == CURLE_WRITE_ERROR && transfer.capped;
  if (result == CURLE_OK || cutByCap) {
    response.status = status;
    response.body = std::move(transfer.body);
  } else if (status != 0) {
    // The server answered but the body broke off (time-out, reset): the
    // answer counts, its text does not, as a cut-off record would read wrong.
    response.status = status;
  }
  return response;
}

}  // namespace platform
