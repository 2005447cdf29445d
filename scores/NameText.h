// Text conversions of the online exchange: player names go out as UTF-8,
// percent-encoded for a URL query, and names in the server's answer come
// back from UTF-8 to the table's UTF-16.
#pragma once

#include <string>
#include <string_view>

// UTF-16 -> UTF-8, then every byte outside letters, digits, "-", ".", "_"
// and "~" as "%XX". A lone surrogate becomes U+FFFD.
std::string encodeQueryValue(std::u16string_view text);
// UTF-8 -> UTF-16. Each malformed sequence (its longest valid-looking start,
// or one stray byte) becomes one U+FFFD, so the result never depends on
// bytes outside the input.
std::u16string decodeUtf8(std::string_view bytes);
