/*
 * Holds one clip image for the length of a scope: the constructor fetches it and reads its
 * properties, the destructor releases it.
 */
#include "ofx/Image.h"

#include "ofx/HostSuites.h"
#include "ofx/Properties.h"
#include "ofx/Status.h"

namespace velbrin::ofx {

FetchedImage::FetchedImage(OfxImageClipHandle clip, OfxTime time)
{
    if (Suites().imageEffect->clipGetImage(clip, time, nullptr, &handle_) != kOfxStatOK || handle_ == nullptr) {
        handle_ = nullptr;  // a failed fetch owns nothing
        throw StatusError(kOfxStatFailed, "the host handed over no image");
    }
    try {
        data_ = static_cast<std::byte*>(GetPointer(handle_, kOfxImagePropData));
        rowBytes_ = GetInt(handle_, kOfxImagePropRowBytes);
        bounds_ = GetRectI(handle_, kOfxImagePropBounds);
        rod_ = GetRectI(handle_, kOfxImagePropRegionOfDefinition);
        depth_ = GetString(handle_, kOfxImageEffectPropPixelDepth);
        components_ = GetString(handle_, kOfxImageEffectPropComponents);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the image must be released here.
        Suites().imageEffect->clipReleaseImage(handle_);
        throw;
    }
    // Missing pixels are an error only when the bounds enclose some; an empty image may have null
    // data.
    if (data_ == nullptr && bounds_.x1 < bounds_.x2 && bounds_.y1 < bounds_.y2) {
        Suites().imageEffect->clipReleaseImage(handle_);
        throw StatusError(kOfxStatFailed, "the host handed over an image without pixels");
    }
}

FetchedImage::~FetchedImage()
{
    Suites().imageEffect->clipReleaseImage(handle_);
}

}  // namespace velbrin::ofx
