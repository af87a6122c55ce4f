/*
 * Turns a running session into a compact chunked byte stream and turns such bytes back into lists
 * of inputs, notes and frames. The writer's calls append ops to pending_, which flush wraps with a
 * frame count and a checksum; the reader checks each chunk and replays its ops in order. Both
 * sides grow the same name table and the same SessionNear values step by step, so any change to
 * how one side updates them must be made on the other too. A frame's inputs go in before its frame
 * op, its notes and hash after it.
 */
#include "engine/replay/session_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/file_read.h"

namespace engine {

namespace {

constexpr uint8_t kHeaderChunk = 'H', kFramesChunk = 'F', kEndChunk = 'E';

// What a frame chunk holds, one byte each, then the values.
enum Op : uint8_t {
    // These numbers are stored in files, so changing one makes existing recordings unreadable. The
    // three touch ops must stay consecutive and in the order of InputEvent's touch kinds, because
    // writer and reader convert between them by offset.
    kTouchDown = 1,  // zigzag id, f32 x, f32 y
    kTouchMove,
    kTouchUp,
    kKeyDown,  // u8 key
    kKeyUp,
    kAxis,         // name, f32 value
    kTap,          // name
    kScreen = 16,  // f32 width, f32 height
    kPixelRatio,   // f32
    kSafeArea,     // f32 left, right, top, bottom
    kLanguage,     // name
    kFrame = 32,   // f32 dt
    kFrameSameDt,  // the dt of the frame before
    kNote = 48,    // name, varint place
    kHash,         // u64 world hash
};

// Table-driven CRC-32, low bit first; the table is built on the first call. The inversion on entry
// undoes the one on return, so passing an earlier result as crc continues that checksum over
// further bytes.
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Copies the bits instead of converting the number, so negative zero and NaN payloads survive and
// equality of bits means the very same value.
uint32_t floatBits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
float bitsFloat(uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// ---- writing ----

void putU8(std::vector<uint8_t>& out, uint8_t v) {
    out.push_back(v);
}
// Lowest byte first by shifting, so the file does not depend on the machine's byte order.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02. Zero
// still takes one byte, and a full 64-bit value takes ten.
void putVar(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(uint8_t(v));
}
// Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. The right shift yields all ones for a negative value, which flips the other
// bits.
void putSigned(std::vector<uint8_t>& out, int64_t v) {
    putVar(out, (uint64_t(v) << 1) ^ uint64_t(v >> 63));
}
void putFloat(std::vector<uint8_t>& out, float v) {
    putU32(out, floatBits(v));
}
void putText(std::vector<uint8_t>& out, std::string_view s) {
    putVar(out, s.size());
    out.insert(out.end(), s.begin(), s.end());
}

// A value that changes little from one time to the next (a touch's x, an axis, the frame time) is
// written against the one before it in the same place: on the grid of eighths (pixels, the keys'
// axes) as the difference in eighths, else as the bits that changed. Most take a byte or two.
bool onGrid(float v, int32_t& eighths) {
    // The negated comparison also turns away NaN. Negative zero is refused because the integer 0
    // would bring it back as plain zero. Below 2^20 the count of eighths stays under 2^23, which a
    // float holds exactly.
    if (!(std::fabs(v) < 1048576.f) || (v == 0.f && std::signbit(v))) return false;
    const float e = v * 8.f;  // exact: a power of two
    const auto i = int32_t(e);
    if (float(i) != e) return false;
    eighths = i;
    return true;
}

// The lowest bit of the number tells the reader which form follows: 0 for a grid difference, 1 for
// changed bits. From 100.0 to 100.5 is 800 to 804 eighths, so 4, zigzag 8, shifted 16: one byte.
// Differences from -32 to 31 eighths fit in one byte; the other form needs up to five.
void putNear(std::vector<uint8_t>& out, uint32_t& before, float v) {
    const uint32_t bits = floatBits(v);
    int32_t k = 0, pk = 0;
    // Both values must be on the grid, since the reader can only add a difference to a value it
    // can itself express in eighths.
    if (onGrid(v, k) && onGrid(bitsFloat(before), pk)) {
        const int64_t d = int64_t(k) - pk;
        putVar(out, ((uint64_t(d) << 1) ^ uint64_t(d >> 63)) << 1);
    } else {
        putVar(out, (uint64_t(bits ^ before) << 1) | 1);
    }
    // Updated in both forms, as the reader does; if the two ever disagreed, every later value in
    // this slot would come out wrong.
    before = bits;
}

// ---- reading ----

struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    // Once false it stays false: callers may read several fields in a row and check it once at the
    // end.
    bool ok = true;

    bool more() const { return ok && p < end; }
    uint8_t u8() {
        if (p >= end) return fail();
        return *p++;
    }
    uint32_t u32() {
        if (end - p < 4) return fail();
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
        p += 4;
        return v;
    }
    uint64_t u64() {
        if (end - p < 8) return fail();
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
        p += 8;
        return v;
    }
    // Ten bytes at most, with shifts 0 to 63. If the tenth still announces another, the number is
    // refused.
    uint64_t var() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p >= end) return fail();
            uint8_t b = *p++;
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail();
    }
    int64_t signedVar() {
        uint64_t z = var();
        // Undoes the zigzag: 3 gives 1 ^ -1, which is -2.
        return int64_t(z >> 1) ^ -int64_t(z & 1);
    }
    float f32() { return bitsFloat(u32()); }
    float near(uint32_t& before) {
        const uint64_t v = var();
        uint32_t bits = 0;
        if (v & 1) {
            if ((v >> 1) > 0xFFFFFFFFull) return float(fail());
            bits = uint32_t(v >> 1) ^ before;
        } else {
            int32_t pk = 0;
            // putNear picks the grid form only when the earlier value is on the grid, so anything
            // else means bad data.
            if (!onGrid(bitsFloat(before), pk)) return float(fail());
            const uint64_t z = v >> 1;
            // Far above any difference putNear can produce, yet small enough that the sum below
            // cannot overflow.
            if (z > (uint64_t(1) << 40)) return float(fail());
            const int64_t at = int64_t(pk) + (int64_t(z >> 1) ^ -int64_t(z & 1));
            // The same open range that onGrid accepts, so the division by 8 is exact and the next
            // grid difference can build on the result.
            if (at <= -(int64_t(1) << 23) || at >= (int64_t(1) << 23)) return float(fail());
            bits = floatBits(float(at) / 8.f);
        }
        before = bits;
        return bitsFloat(bits);
    }
    std::string text() {
        uint64_t n = var();
        // The length is compared with the bytes left before the string is made, so a bad length
        // cannot cause a huge allocation or a read past the chunk.
        if (!ok || uint64_t(end - p) < n) {
            fail();
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p), size_t(n));
        p += n;
        return s;
    }
    // Moving p to the end makes every later read of one byte or more fail too and stops loops on
    // more(). The 0 returned converts to each reader's own type.
    uint8_t fail() {
        ok = false;
        p = end;
        return 0;
    }
};

}  // namespace

// ------------------------------------------------------------------ the writer

SessionWriter::~SessionWriter() {
    // Without close there is no end record and pending ops are dropped; the recording then reads
    // back as Cut.
    if (file_) std::fclose(file_);
}

void SessionWriter::fail(const std::string& what) {
    // The first reason is kept, so a second call for the same trouble does not replace it. With
    // file_ null, flush, writeChunk and close do nothing more.
    if (error_.empty()) error_ = what + " " + path_.string();
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// The fields go out in exactly the order readHeader takes them. The header is flushed at once, so
// a session that dies early still leaves it behind. Names, earlier values and frame counts are not
// reset here, so each recording needs its own writer.
bool SessionWriter::open(const std::filesystem::path& file, const SessionHeader& h, std::string& error) {
    path_ = file;
    file_ = std::fopen(file.string().c_str(), "wb");
    if (!file_) {
        error = "cannot create " + file.string();
        return false;
    }
    std::vector<uint8_t> head;
    putText(head, h.build);
    putText(head, h.platform);
    putText(head, h.toolchain);
    putText(head, h.started);
    putVar(head, h.seed);
    putVar(head, h.hashEvery);
    putText(head, h.scene);
    putFloat(head, h.screen.x);
    putFloat(head, h.screen.y);
    putFloat(head, h.pixelRatio);
    putFloat(head, h.safeArea.left);
    putFloat(head, h.safeArea.right);
    putFloat(head, h.safeArea.top);
    putFloat(head, h.safeArea.bottom);
    putText(head, h.language);
    putVar(head, h.store.size());
    for (const auto& [key, value] : h.store) {
        putText(head, key);
        putSigned(head, value);
    }
    const size_t magic = std::strlen(kSessionMagic);
    if (std::fwrite(kSessionMagic, 1, magic, file_) != magic || !writeChunk(kHeaderChunk, head) ||
        std::fflush(file_) != 0) {
        fail("cannot write");
        error = error_;
        return false;
    }
    // writeChunk has already counted the header chunk; only the format line is left to add.
    written_ += magic;
    return true;
}

// Writes a name as its index in names_, and on first use adds the text. A new name's index equals
// the table's size, which is how the reader knows that text follows: the first name writes 0 and
// its text, later uses just 0. Axes, taps, languages and notes share the table, and entries are
// never removed or reordered.
uint32_t SessionWriter::name(std::string_view text) {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == text) {
            putVar(pending_, i);
            return uint32_t(i);
        }
    putVar(pending_, names_.size());
    putText(pending_, text);
    names_.emplace_back(text);
    return uint32_t(names_.size() - 1);
}

void SessionWriter::input(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::TouchDown:
        case InputEvent::TouchMove:
        case InputEvent::TouchUp: {
            putU8(pending_, uint8_t(kTouchDown + (e.kind - InputEvent::TouchDown)));
            // The subtraction is done on unsigned numbers, where wrapping is defined, so ids at
            // opposite ends of the range still work.
            putSigned(pending_, int64_t(uint64_t(e.id) - uint64_t(near_.lastTouch)));
            near_.lastTouch = e.id;
            // An unknown id gets a fresh pair of zeros, so a new touch's position is written
            // against 0. Dropping the entry on TouchUp keeps the map small and makes a reused id
            // start from 0 again, on both sides.
            auto& at = near_.touches[e.id];
            putNear(pending_, at.first, e.position.x);
            putNear(pending_, at.second, e.position.y);
            if (e.kind == InputEvent::TouchUp) near_.touches.erase(e.id);
            break;
        }
        case InputEvent::KeyDown:
        case InputEvent::KeyUp:
            putU8(pending_, e.kind == InputEvent::KeyDown ? kKeyDown : kKeyUp);
            putU8(pending_, uint8_t(e.key));
            break;
        case InputEvent::Axis: {
            // An axis set again to the value it holds changes nothing (a platform or the bot
            // writes its axes every frame): it is left out.
            auto known = std::find(names_.begin(), names_.end(), e.name);
            // For an unknown name this is the size of the table, the very index that name() gives
            // it below. It is therefore taken before that call.
            const size_t n = size_t(known - names_.begin());
            // axisSet_ is needed besides the value: the name may be known only from a tap or a
            // language, and a slot made by resize holds 0 without the axis having been written. An
            // axis first set to 0 is thus still recorded.
            if (known != names_.end() && n < axisSet_.size() && axisSet_[n] && near_.axes[n] == floatBits(e.value))
                break;
            putU8(pending_, kAxis);
            name(e.name);
            if (near_.axes.size() <= n) near_.axes.resize(n + 1);
            if (axisSet_.size() <= n) axisSet_.resize(n + 1);
            putNear(pending_, near_.axes[n], e.value);
            axisSet_[n] = true;
            break;
        }
        case InputEvent::Tap:
            putU8(pending_, kTap);
            name(e.name);
            break;
    }
}

void SessionWriter::screen(Vec2 size) {
    putU8(pending_, kScreen);
    putFloat(pending_, size.x);
    putFloat(pending_, size.y);
}

void SessionWriter::pixelRatio(float ratio) {
    putU8(pending_, kPixelRatio);
    putFloat(pending_, ratio);
}

void SessionWriter::safeArea(ScreenInsets in) {
    putU8(pending_, kSafeArea);
    putFloat(pending_, in.left);
    putFloat(pending_, in.right);
    putFloat(pending_, in.top);
    putFloat(pending_, in.bottom);
}

void SessionWriter::language(const std::string& language) {
    putU8(pending_, kLanguage);
    name(language);
}

void SessionWriter::frame(float dt) {
    // Compares bits, not numbers. The value starts as 0, so a first frame of exactly 0 seconds
    // also takes the short op, and the reader starts from the same 0.
    if (floatBits(dt) == near_.dt) {
        putU8(pending_, kFrameSameDt);
    } else {
        putU8(pending_, kFrame);
        putNear(pending_, near_.dt, dt);
    }
    ++frames_;
}

// The reader attaches a note to the latest frame op and rejects one that comes before any frame,
// so call this after frame(). The same holds for hash().
void SessionWriter::note(const std::string& n, uint32_t place) {
    putU8(pending_, kNote);
    name(n);
    putVar(pending_, place);
}

void SessionWriter::hash(uint64_t worldHash) {
    putU8(pending_, kHash);
    putU64(pending_, worldHash);
}

// Kind (1 byte), length (4), payload, checksum (4): 9 bytes around the payload. The checksum is
// taken before it is appended, so it covers everything ahead of it.
bool SessionWriter::writeChunk(uint8_t kind, const std::vector<uint8_t>& payload) {
    if (!file_) return false;
    std::vector<uint8_t> chunk;
    chunk.reserve(payload.size() + 9);
    putU8(chunk, kind);
    putU32(chunk, uint32_t(payload.size()));
    chunk.insert(chunk.end(), payload.begin(), payload.end());
    putU32(chunk, crc32(chunk.data(), chunk.size()));
    if (std::fwrite(chunk.data(), 1, chunk.size(), file_) != chunk.size()) return false;
    written_ += chunk.size();
    return true;
}

bool SessionWriter::flush() {
    if (!file_) return false;
    if (pending_.empty()) return true;
    std::vector<uint8_t> payload;
    payload.reserve(pending_.size() + 4);
    // The number of frames before this chunk goes first; the reader compares it with its own
    // count, so a lost or repeated chunk of frames shows up. Names and earlier values carry on
    // from chunk to chunk, so no chunk can be read without those before it.
    putVar(payload, chunkFrames_);
    payload.insert(payload.end(), pending_.begin(), pending_.end());
    if (!writeChunk(kFramesChunk, payload) || std::fflush(file_) != 0) {
        fail("cannot write");
        return false;
    }
    // Reached only after a successful write. Inputs whose frame has not come yet may go out in
    // this chunk; the reader joins them to the frame in the next one.
    pending_.clear();
    chunkFrames_ = frames_;
    return true;
}

void SessionWriter::close(SessionEnd end, uint64_t frames, uint64_t sceneLoads, uint64_t hash) {
    if (!file_) return;
    std::vector<uint8_t> payload;
    putU8(payload, uint8_t(end));
    putVar(payload, frames);
    putVar(payload, sceneLoads);
    putU64(payload, hash);
    // Pending ops must go out before the end record, because the reader accepts no chunk after it.
    // The frames passed in must equal the number of frame() calls, or the reader rejects the end
    // record.
    if (!flush() || !writeChunk(kEndChunk, payload) || std::fflush(file_) != 0) {
        fail("cannot write");
        return;
    }
    std::fclose(file_);
    file_ = nullptr;
}

// ------------------------------------------------------------------ the reader

namespace {

bool readHeader(Reader& r, SessionHeader& h) {
    h.build = r.text();
    h.platform = r.text();
    h.toolchain = r.text();
    h.started = r.text();
    h.seed = r.var();
    h.hashEvery = uint32_t(r.var());
    // Checked after narrowing to 32 bits, so a larger number whose low half is zero is refused as
    // well.
    if (h.hashEvery == 0) return false;
    h.scene = r.text();
    h.screen.x = r.f32();
    h.screen.y = r.f32();
    h.pixelRatio = r.f32();
    h.safeArea.left = r.f32();
    h.safeArea.right = r.f32();
    h.safeArea.top = r.f32();
    h.safeArea.bottom = r.f32();
    h.language = r.text();
    const uint64_t count = r.var();
    // Stops at the first failed read, so a bad count cannot keep the loop running. The check after
    // the loop also demands that no bytes are left over.
    for (uint64_t i = 0; i < count && r.ok; ++i) {
        std::string key = r.text();
        const int64_t v = r.signedVar();
        if (v < INT32_MIN || v > INT32_MAX) return false;
        h.store[std::move(key)] = int32_t(v);
    }
    return r.ok && r.p == r.end;
}

// Reads a name: an index into the names so far, or the next one's text.
bool readName(Reader& r, SessionRecording& s, uint32_t& index) {
    const uint64_t i = r.var();
    // A name may reuse an index or take the very next one; skipping ahead is an error. This keeps
    // the index within names, and bounds the resize of the axes made from it.
    if (!r.ok || i > s.names.size()) return false;
    if (i == s.names.size()) {
        s.names.push_back(r.text());
        if (!r.ok) return false;
    }
    index = uint32_t(i);
    return true;
}

// The inputs read since the last frame op, which the next one closes, and the values the next
// ones are written against.
struct FrameAssembly {
    // Index in the recording's inputs where the coming frame's share begins. It outlives a chunk,
    // since a flush may fall between inputs and their frame.
    uint32_t firstInput = 0;
    SessionNear near;
};

bool readFrames(Reader& r, SessionRecording& s, FrameAssembly& fa) {
    const uint64_t before = r.var();
    // The chunk must continue exactly where the frames read so far stop.
    if (!r.ok || before != s.frames.size()) return false;
    while (r.more()) {
        const uint8_t op = r.u8();
        SessionInput in{};
        switch (op) {
            case kTouchDown:
            case kTouchMove:
            case kTouchUp: {
                in.kind = SessionInput::Event;
                in.event.kind = InputEvent::Kind(InputEvent::TouchDown + (op - kTouchDown));
                // Ids wrap around as they were written: differences of 64-bit numbers.
                in.event.id = int64_t(uint64_t(fa.near.lastTouch) + uint64_t(r.signedVar()));
                fa.near.lastTouch = in.event.id;
                auto& at = fa.near.touches[in.event.id];
                in.event.position.x = r.near(at.first);
                in.event.position.y = r.near(at.second);
                // Mirrors the writer's erase, so that a reused id is read against 0 again.
                if (op == kTouchUp) fa.near.touches.erase(in.event.id);
                break;
            }
            case kKeyDown:
            case kKeyUp: {
                in.kind = SessionInput::Event;
                in.event.kind = op == kKeyDown ? InputEvent::KeyDown : InputEvent::KeyUp;
                const uint8_t k = r.u8();
                // Only a real key gets through, so the cast below gives a listed value.
                if (k == 0 || k >= uint8_t(Key::Count)) return false;
                in.event.key = Key(k);
                break;
            }
            case kAxis:
            case kTap:
                in.kind = SessionInput::Event;
                in.event.kind = op == kAxis ? InputEvent::Axis : InputEvent::Tap;
                if (!readName(r, s, in.text)) return false;
                if (op == kAxis) {
                    // New slots hold 0, the same start the writer uses for an axis's first value.
                    if (fa.near.axes.size() <= in.text) fa.near.axes.resize(in.text + 1);
                    in.event.value = r.near(fa.near.axes[in.text]);
                }
                break;
            case kScreen:
                in.kind = SessionInput::Screen;
                in.screen.x = r.f32();
                in.screen.y = r.f32();
                break;
            case kPixelRatio:
                in.kind = SessionInput::PixelRatio;
                in.value = r.f32();
                break;
            case kSafeArea:
                in.kind = SessionInput::SafeArea;
                in.insets.left = r.f32();
                in.insets.right = r.f32();
                in.insets.top = r.f32();
                in.insets.bottom = r.f32();
                break;
            case kLanguage:
                in.kind = SessionInput::Language;
                if (!readName(r, s, in.text)) return false;
                break;
            case kFrame:
            case kFrameSameDt: {
                SessionFrame f;
                f.dt = op == kFrame ? r.near(fa.near.dt) : bitsFloat(fa.near.dt);
                f.firstInput = fa.firstInput;
                // Everything read since the previous frame op belongs to this frame: with
                // firstInput 3 and 5 inputs read, it gets 2, and the next frame starts at 5.
                f.inputs = uint32_t(s.inputs.size()) - fa.firstInput;
                f.firstNote = uint32_t(s.notes.size());
                s.frames.push_back(f);
                fa.firstInput = uint32_t(s.inputs.size());
                // Frames, notes and hashes skip the push below, which is for inputs alone. A read
                // that failed in them ends the loop, and the final return reports it.
                continue;
            }
            case kNote: {
                if (s.frames.empty()) return false;
                SessionNote n;
                if (!readName(r, s, n.name)) return false;
                n.place = uint32_t(r.var());
                SessionFrame& f = s.frames.back();
                if (f.firstNote + f.notes != s.notes.size()) return false;
                s.notes.push_back(n);
                ++f.notes;
                continue;
            }
            case kHash:
                if (s.frames.empty()) return false;
                s.frames.back().hash = r.u64();
                s.frames.back().hashed = true;
                continue;
            default:
                return false;
        }
        // Keeps a half-read input out of the list.
        if (!r.ok) return false;
        s.inputs.push_back(in);
    }
    return r.ok;
}

}  // namespace

// Clears s, then fills it directly, so after a failure it may hold the part read before the fault
// was found. Damage gives false, while a file that merely stops early counts as a shorter
// recording, provided its header is whole.
bool readSessionBytes(const std::vector<uint8_t>& bytes, const std::string& name, SessionRecording& s,
                      std::string& error) {
    s = SessionRecording{};
    const std::string magic = kSessionMagic;
    const std::string family = "arrowstand replay ";
    // Takes no more than the bytes there are, so a file shorter than the format line simply fails
    // the comparison.
    const std::string start(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), magic.size())));
    if (start != magic) {
        if (start.rfind(family, 0) == 0) {
            std::string version = start.substr(family.size());
            if (!version.empty() && version.back() == '\n') version.pop_back();
            error = name + " is a recording of format " + version +
                    "; this program reads format 1 (a newer or older version of the game made it)";
        } else {
            error = name + " is not a recording of this game (it does not begin with \"arrowstand replay 1\")";
        }
        return false;
    }
    size_t pos = magic.size();
    bool header = false, ended = false;
    FrameAssembly fa;
    auto damaged = [&](size_t at, const char* why) {
        error = name + " is damaged at byte " + std::to_string(at) + " (" + why + "): it cannot be replayed";
        return false;
    };
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 9) break;  // a chunk cut short
        const uint8_t kind = bytes[pos];
        uint32_t len = 0;
        for (int i = 0; i < 4; ++i) len |= uint32_t(bytes[pos + 1 + size_t(i)]) << (8 * i);
        // Widened to 64 bits because a length near the 32-bit limit plus 9 would wrap. A length of
        // 100 needs 109 bytes from here; with fewer left, reading stops and keeps the chunks
        // before.
        if (uint64_t(len) + 9 > bytes.size() - pos) break;  // cut short
        const uint8_t* chunk = bytes.data() + pos;
        uint32_t stored = 0;
        for (int i = 0; i < 4; ++i) stored |= uint32_t(chunk[5 + len + size_t(i)]) << (8 * i);
        // Checked before the kind or payload is used; the 5 bytes are kind and length.
        if (crc32(chunk, 5 + size_t(len)) != stored) return damaged(pos, "a checksum does not match");
        if (ended) return damaged(pos, "a record after the end");
        Reader r{chunk + 5, chunk + 5 + len};
        if (!header) {
            // The first chunk has to be the header. A second one matches no later branch and is
            // reported as an unknown kind.
            if (kind != kHeaderChunk || !readHeader(r, s.header)) return damaged(pos, "the header cannot be read");
            header = true;
        } else if (kind == kFramesChunk) {
            if (!readFrames(r, s, fa)) return damaged(pos, "a record of frames cannot be read");
        } else if (kind == kEndChunk) {
            const uint8_t end = r.u8();
            s.endFrames = r.var();
            s.endSceneLoads = r.var();
            s.endHash = r.u64();
            // Cut is refused as a stored value: it stands for a missing end record. The frame
            // count must also match the frames read.
            if (!r.ok || r.p != r.end || end > uint8_t(SessionEnd::SizeCap) || s.endFrames != s.frames.size())
                return damaged(pos, "the end record cannot be read");
            s.end = SessionEnd(end);
            ended = true;
        } else {
            return damaged(pos, "a record of an unknown kind");
        }
        pos += 9 + size_t(len);
    }
    if (!header) {
        error = name + " ends before its header: it holds nothing to replay";
        return false;
    }
    // Inputs given after the last whole frame belong to a frame that never ran.
    s.inputs.resize(fa.firstInput);
    if (!ended) s.end = SessionEnd::Cut;
    return true;
}

bool readSessionFile(const std::filesystem::path& file, SessionRecording& out, std::string& error) {
    // The size limit is handed to the read itself, and each way it can fail gets its own message.
    FileRead read = readRegularFile(file, kMaxSessionFileBytes);
    switch (read.result) {
        case FileRead::Read:
            break;
        case FileRead::Missing:
            error = "cannot read " + file.string() + ": there is no such file";
            return false;
        case FileRead::TooLarge:
            error = file.string() + " is larger than any recording of this game (" +
                    std::to_string(kMaxSessionFileBytes >> 20) + " MB at most)";
            return false;
        case FileRead::Unreadable:
            error = "cannot read " + file.string() + ": " + read.error;
            return false;
    }
    const std::vector<uint8_t> bytes(read.bytes.begin(), read.bytes.end());
    return readSessionBytes(bytes, file.string(), out, error);
}

}  // namespace engine
