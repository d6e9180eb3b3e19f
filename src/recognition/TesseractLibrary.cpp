#include "recognition/TesseractLibrary.h"

#include "recognition/OcrEngine.h"

#include <dlfcn.h>

const TesseractLibrary& TesseractLibrary::get() {
    static std::string error;
    // Never destroyed, like the loaded library itself: engines kept in static objects are deleted
    // through it at exit, in no order relative to this one.
    static const TesseractLibrary* const library = load(error).release();
    if (!library)
        throw OcrEngine::Refused(error);
    return *library;
}

void* TesseractLibrary::symbol(const char* name) const {
    return dlsym(m_handle, name);
}

std::unique_ptr<TesseractLibrary> TesseractLibrary::load(std::string& error) {
    void* handle = dlopen(QUIRE_TESSERACT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error =
            std::string("the recognition engine is not installed: ") + (why ? why : QUIRE_TESSERACT_LIBRARY);
        return nullptr;
    }
    std::unique_ptr<TesseractLibrary> library(new TesseractLibrary);
    library->m_handle = handle; // kept loaded for the rest of the run
    bool complete = true;
    const auto resolve = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function) {
            complete = false;
            error = std::string("the recognition engine lacks ") + name;
        }
    };
#define QUIRE_TESS_RESOLVE(name) resolve(library->name, #name);
    QUIRE_TESSERACT_FUNCTIONS(QUIRE_TESS_RESOLVE)
#undef QUIRE_TESS_RESOLVE
    return complete ? std::move(library) : nullptr;
}
