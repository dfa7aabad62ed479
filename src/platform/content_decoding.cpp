#include "platform/content_decoding.hpp"

#include <zlib.h>

#include <string>

namespace platform {

namespace {

constexpr size_t kOutputSize = 65536;

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// "deflate" is meant to be a zlib stream, but some servers send bare deflate data; a zlib
// stream begins with a header whose first two bytes, read as a big-endian number, divide by 31.
bool IsZlibHeader(unsigned char first, unsigned char second)
{
    return (first & 0x0F) == Z_DEFLATED && (first * 256 + second) % 31 == 0;
}

}  // namespace

ContentEncoding ContentEncodingNamed(std::string_view value)
{
    value = TrimBlanks(value);
    if (value.empty() || EqualsIgnoringCase(value, "identity")) return ContentEncoding::Identity;
    if (EqualsIgnoringCase(value, "gzip") || EqualsIgnoringCase(value, "x-gzip")) return ContentEncoding::Gzip;
    if (EqualsIgnoringCase(value, "deflate")) return ContentEncoding::Deflate;
    return ContentEncoding::Unknown;
}

struct ContentDecoder::Stream {
    ContentEncoding encoding = ContentEncoding::Identity;
    z_stream zlib{};
    bool started = false;  // inflateInit2 ran
    bool ended = false;    // the last stream reached its end
    bool fed = false;      // a byte of the body came
    bool failed = false;
    std::string header;  // the first bytes of a deflate body, until its kind is known
    unsigned char output[kOutputSize];

    ~Stream()
    {
        if (started) inflateEnd(&zlib);
    }

    void Start(int windowBits)
    {
        started = inflateInit2(&zlib, windowBits) == Z_OK;
        failed = !started;
    }

    // Starts the decoder once enough of the body has come to pick its window bits; a deflate
    // body is kept in header until then.
    bool Ready(const char*& data, size_t& size)
    {
        if (started) return true;
        if (encoding == ContentEncoding::Gzip) {
            Start(15 + 16);
            return started;
        }
        header.append(data, size);
        data = nullptr;
        size = 0;
        if (header.size() >= 2)
            Start(IsZlibHeader(static_cast<unsigned char>(header[0]), static_cast<unsigned char>(header[1])) ? 15
                                                                                                             : -15);
        return started;
    }

    bool Inflate(const char* data, size_t size, const Output& out)
    {
        zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        zlib.avail_in = static_cast<uInt>(size);
        while (zlib.avail_in > 0) {
            // A gzip body may hold several members one after another.
            if (ended && (encoding != ContentEncoding::Gzip || inflateReset(&zlib) != Z_OK)) return false;
            ended = false;
            zlib.next_out = output;
            zlib.avail_out = sizeof output;
            const int result = inflate(&zlib, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return false;
            const size_t produced = sizeof output - zlib.avail_out;
            if (produced > 0 && !out(reinterpret_cast<const char*>(output), produced)) return false;
            ended = result == Z_STREAM_END;
            if (result == Z_BUF_ERROR && produced == 0) return false;
        }
        return true;
    }
};

ContentDecoder::ContentDecoder(ContentEncoding encoding) : stream_(std::make_unique<Stream>())
{
    stream_->encoding = encoding;
    stream_->failed = encoding == ContentEncoding::Unknown;
    stream_->ended = encoding == ContentEncoding::Identity;
}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::Feed(const char* data, size_t size, const Output& output)
{
    Stream& stream = *stream_;
    if (stream.failed) return false;
    if (stream.encoding == ContentEncoding::Identity) return size == 0 || output(data, size);
    if (size == 0) return true;
    stream.fed = true;
    if (!stream.Ready(data, size)) return !stream.failed;
    if (!stream.header.empty()) {
        const std::string header = std::move(stream.header);
        stream.header.clear();
        if (!stream.Inflate(header.data(), header.size(), output)) {
            stream.failed = true;
            return false;
        }
    }
    if (size > 0 && !stream.Inflate(data, size, output)) {
        stream.failed = true;
        return false;
    }
    return true;
}

bool ContentDecoder::Finished() const
{
    return !stream_->failed && (stream_->ended || !stream_->fed);
}

}  // namespace platform
