// Plain HTTP GET and POST over libcurl, shared by the desktop and the headless
// platform: no proxy, no cache, short time-outs and a cap on what is read,
// so a dead, slow or flooding server never holds the caller for long. A
// call can be given a deadline and a cancel flag, and ends soon after
// either; only an answer that arrived whole (or filled the cap) counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Platform.h"

namespace platform {

HttpResponse curlHttpGet(const std::string& url, std::size_t maxBytes, const HttpLimit& limit = {});
// `body` sent as `contentType`; the answer kept as a GET's is.
HttpResponse curlHttpPost(const std::string& url, const std::string& contentType, std::span<const uint8_t> body,
                          std::size_t maxBytes, const HttpLimit& limit = {});

}  // namespace platform
