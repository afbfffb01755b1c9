// A pixel buffer in which every byte outside the usable pixels is poisoned for
// AddressSanitizer: the bands before row 0 and after the last row, and the
// padding at the end of each row. A read of a column past the width, a row
// past the height or anything before the first pixel stops the fuzzer at once,
// even where the bytes lie inside the allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/asan_interface.h>

namespace fuzz {

class GuardedImage {
public:
    // rowbytes must be a multiple of 8 (ASan tracks poison in 8-byte granules,
    // and only the tail of a granule can be poisoned) and at least
    // width * pixelSize. width or height 0 gives an image with no usable byte.
    GuardedImage(std::int32_t width, std::int32_t height, std::int32_t rowbytes, std::size_t pixelSize)
        : rowBytes_(rowbytes),
          usableRowBytes_(static_cast<std::size_t>(width) * pixelSize),
          height_(height),
          totalBytes_(2 * kGuardBytes + static_cast<std::size_t>(height) * static_cast<std::size_t>(rowbytes)),
          storage_(new std::byte[totalBytes_]()) {
        ASAN_POISON_MEMORY_REGION(storage_.get(), totalBytes_);
        for (std::int32_t row = 0; row < height_; ++row) {
            ASAN_UNPOISON_MEMORY_REGION(Row(row), usableRowBytes_);
        }
    }

    ~GuardedImage() { ASAN_UNPOISON_MEMORY_REGION(storage_.get(), totalBytes_); }

    GuardedImage(const GuardedImage&) = delete;
    GuardedImage& operator=(const GuardedImage&) = delete;

    void* Data() { return storage_.get() + kGuardBytes; }

    // Fills the usable bytes from the fuzzer's input; what the input runs out
    // of stays zero.
    void Fill(FuzzedDataProvider& in) {
        for (std::int32_t row = 0; row < height_; ++row) {
            const std::size_t taken = in.ConsumeData(Row(row), usableRowBytes_);
            if (taken < usableRowBytes_) {
                return;
            }
        }
    }

private:
    // Larger than any single stray step a sampler could take past the buffer.
    static constexpr std::size_t kGuardBytes = 4096;

    std::byte* Row(std::int32_t row) {
        return storage_.get() + kGuardBytes + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes_);
    }

    std::int32_t rowBytes_;
    std::size_t usableRowBytes_;
    std::int32_t height_;
    std::size_t totalBytes_;
    std::unique_ptr<std::byte[]> storage_;
};

}  // namespace fuzz
