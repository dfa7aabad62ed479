#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace platform {

enum class ContentEncoding {
    Identity,
    Gzip,
    Deflate,
    Unknown,
};

// The encoding that a Content-Encoding header value names (ASCII case ignored, blanks trimmed).
ContentEncoding ContentEncodingNamed(std::string_view value);

// Decodes a gzip or deflate body piece by piece, and tells whether the stream came to its end:
// a body cut short decodes without an error but never finishes.
class ContentDecoder {
public:
    using Output = std::function<bool(const char*, size_t)>;

    explicit ContentDecoder(ContentEncoding encoding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Hands every decoded piece to output; false when the data is not valid for the encoding or
    // output returned false.
    bool Feed(const char* data, size_t size, const Output& output);
    // True when the last stream ended and nothing of a further one has begun, or when the body
    // is empty.
    bool Finished() const;

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

}  // namespace platform
