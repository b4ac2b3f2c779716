#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orbiclast {

// A copy of a sequence kept as immutable chunks that later copies of a similar sequence share:
// the planet's state after one more marker costs the chunk that marker lands in, not another
// copy of every marker. Chunk ends are chosen by content (an item whose hash has its low bits
// clear ends one, and none grows past kMaxChunk), so an item taken out or put in changes only
// the chunk around it, and the chunks after it line up with the earlier copy's again.
//
// Items are compared and hashed by their bytes: T must be trivially copyable without padding,
// and a copy gives back exactly the bytes it was made of. Chunks are freed with the last copy
// holding them. Not thread-safe.
template <class T>
class SharedChunks {
    static_assert(std::is_trivially_copyable_v<T>, "SharedChunks: items are copied as bytes");

    struct Chunk {
        uint64_t hash = 0;
        std::vector<T> items;
    };
    static constexpr uint64_t kSeed = 0xcbf29ce484222325ull;

public:
    static constexpr size_t kAverageChunk = 128;  // a power of two
    static constexpr size_t kMaxChunk = 1024;

    // Builds a copy item by item, sharing what `earlier` (which must outlive the builder)
    // holds with the same content.
    class Builder {
    public:
        explicit Builder(const SharedChunks* earlier = nullptr) {
            if (!earlier) return;
            known_.reserve(earlier->chunks_.size());
            for (const auto& c : earlier->chunks_) known_.emplace(c->hash, c);
        }
        void reserve(size_t n) { pending_.reserve(std::min(n, kMaxChunk)); }
        void push(const T& item) {
            const uint64_t h = hashOf(item);
            pending_.push_back(item);
            pendingHash_ = (pendingHash_ ^ h) * 0x100000001b3ull;
            if ((h & (kAverageChunk - 1)) == 0 || pending_.size() >= kMaxChunk) close();
        }
        SharedChunks finish() {
            close();
            SharedChunks out;
            out.chunks_ = std::move(chunks_);
            out.size_ = size_;
            return out;
        }

    private:
        void close() {
            if (pending_.empty()) return;
            size_ += pending_.size();
            const auto [first, last] = known_.equal_range(pendingHash_);
            for (auto it = first; it != last; ++it) {
                const Chunk& c = *it->second;
                if (c.items.size() == pending_.size() &&
                    std::memcmp(c.items.data(), pending_.data(), pending_.size() * sizeof(T)) ==
                        0) {
                    chunks_.push_back(it->second);
                    pending_.clear();
                    pendingHash_ = kSeed;
                    return;
                }
            }
            auto made = std::make_shared<Chunk>();
            made->hash = pendingHash_;
            made->items.assign(pending_.begin(), pending_.end());
            chunks_.push_back(std::move(made));
            pending_.clear();
            pendingHash_ = kSeed;
        }

        std::unordered_multimap<uint64_t, std::shared_ptr<const Chunk>> known_;
        std::vector<std::shared_ptr<const Chunk>> chunks_;
        std::vector<T> pending_;
        uint64_t pendingHash_ = kSeed;
        size_t size_ = 0;
    };

    SharedChunks() = default;
    SharedChunks(const std::vector<T>& items, const SharedChunks* earlier = nullptr) {
        Builder b(earlier);
        for (const T& item : items) b.push(item);
        *this = b.finish();
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t chunks() const { return chunks_.size(); }
    // Chunks this copy holds together with `other`.
    size_t sharedWith(const SharedChunks& other) const {
        std::unordered_set<const Chunk*> theirs;
        for (const auto& o : other.chunks_) theirs.insert(o.get());
        size_t n = 0;
        for (const auto& c : chunks_) n += theirs.count(c.get());
        return n;
    }

    std::vector<T> toVector() const {
        std::vector<T> out;
        out.reserve(size_);
        for (const auto& c : chunks_) out.insert(out.end(), c->items.begin(), c->items.end());
        return out;
    }

private:
    static uint64_t hashOf(const T& item) {
        // Word by word (the items are vectors of floats and such): a checkpoint hashes every
        // marker of the planet.
        constexpr size_t kWords = (sizeof(T) + 3) / 4;
        uint32_t words[kWords] = {};
        std::memcpy(words, &item, sizeof(T));
        uint64_t h = kSeed;
        for (uint32_t w : words) h = (h ^ w) * 0x9e3779b97f4a7c15ull;
        // The low bits, which pick the chunk ends, from all of the product.
        return h ^ (h >> 32) ^ (h >> 47);
    }

    std::vector<std::shared_ptr<const Chunk>> chunks_;
    size_t size_ = 0;
};

}  // namespace orbiclast
