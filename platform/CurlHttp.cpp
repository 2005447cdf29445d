// Plain HTTP GET and POST over libcurl; see CurlHttp.h. One easy handle per request:
// user agent "VexomHttp", no proxy (not even one from the environment), no
// cached answer, no redirects, HTTP only, and short time-outs. The body is
// capped in the write callback, which ends the transfer as soon as the cap
// is full, so a flooding server is cut off at once rather than read to its
// end. The transfer runs under a multi handle that wakes every few
// milliseconds, so a deadline or a cancel from another thread ends it at
// once, whatever the server does.
#include "platform/CurlHttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

constexpr const char* kUserAgent = "VexomHttp";
constexpr long kConnectTimeoutMs = 3000;  // a dead or unreachable host
constexpr long kTotalTimeoutMs = 5000;    // a server that never answers or trickles
constexpr int kWakeMs = 10;               // how often a transfer looks at its limit

struct Transfer {
  std::string body;
  std::size_t maxBytes = 0;
  bool capped = false;  // the transfer was ended by the cap, not by a fault
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t bytes = size * count;
  // A call that keeps no text still reads the answer to its end: only a
  // whole answer counts, and a first byte is not one.
  if (transfer->maxBytes == 0) return bytes;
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

bool limitReached(const HttpLimit& limit) {
  if (limit.cancelled != nullptr && limit.cancelled->load(std::memory_order_acquire)) return true;
  return std::chrono::steady_clock::now() >= limit.deadline;
}

// Milliseconds left before the deadline, at most `longest`, at least 1.
long msLeft(const HttpLimit& limit, long longest) {
  if (limit.deadline == std::chrono::steady_clock::time_point::max()) return longest;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit.deadline - std::chrono::steady_clock::now());
  return std::clamp<long>(static_cast<long>(left.count()) + 1, 1, longest);
}

}  // namespace

namespace {

// One request: a GET, or a POST of `body` as `contentType` when `body` is
// given.
HttpResponse transferWithin(const std::string& url, const std::span<const uint8_t>* body,
                            const std::string& contentType, std::size_t maxBytes, const HttpLimit& limit) {
  HttpResponse response;
  if (limitReached(limit)) return response;
  if (!globalInit()) return response;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return response;
  CURLM* multi = curl_multi_init();
  if (multi == nullptr) {
    curl_easy_cleanup(curl);
    return response;
  }

  Transfer transfer;
  transfer.maxBytes = maxBytes;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  if (body != nullptr) {
    headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
    // The body goes at once: no waiting for the server's go-ahead.
    headers = curl_slist_append(headers, "Expect:");
  }

  const long totalMs = msLeft(limit, kTotalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (body != nullptr) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // direct connection, whatever the environment says
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM, safe beside other threads
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(kConnectTimeoutMs, totalMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_multi_add_handle(multi, curl);

  CURLcode result = CURLE_FAILED_INIT;
  bool stopped = false;  // the limit ended the call, not the transfer
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    if (running == 0) {
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      }
      break;
    }
    if (limitReached(limit)) {
      stopped = true;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, kWakeMs, nullptr);
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(multi, curl);
  curl_easy_cleanup(curl);
  curl_multi_cleanup(multi);
  curl_slist_free_all(headers);

  // Only a whole answer counts, or one cut off by the cap on purpose. A head
  // whose body broke off, stalled into the time-out or was given up at the
  // limit is no answer: its status says nothing about what the server did
  // with the request, and its cut-off text would read wrong.
  bool cutByCap = result == CURLE_WRITE_ERROR && transfer.capped;
  if (!stopped && (result == CURLE_OK || cutByCap)) {
    response.status = status;
    response.body = std::move(transfer.body);
  }
  return response;
}

}  // namespace

HttpResponse curlHttpGet(const std::string& url, std::size_t maxBytes, const HttpLimit& limit) {
  return transferWithin(url, nullptr, {}, maxBytes, limit);
}

HttpResponse curlHttpPost(const std::string& url, const std::string& contentType, std::span<const uint8_t> body,
                          std::size_t maxBytes, const HttpLimit& limit) {
  return transferWithin(url, &body, contentType, maxBytes, limit);
}

}  // namespace platform
