#pragma once

#include <memory>
#include <string>
#include <tesseract/capi.h>

// The functions of its C interface that the program calls.
#define QUIRE_TESSERACT_FUNCTIONS(X)                                                                         \
    X(TessBaseAPICreate)                                                                                     \
    X(TessBaseAPIDelete)                                                                                     \
    X(TessBaseAPIInit2)                                                                                      \
    X(TessBaseAPISetVariable)                                                                                \
    X(TessBaseAPISetPageSegMode)                                                                             \
    X(TessBaseAPISetImage)                                                                                   \
    X(TessBaseAPISetSourceResolution)                                                                        \
    X(TessBaseAPIRecognize)                                                                                  \
    X(TessBaseAPIGetUTF8Text)                                                                                \
    X(TessBaseAPIGetIterator)                                                                                \
    X(TessBaseAPIClear)                                                                                      \
    X(TessDeleteText)                                                                                        \
    X(TessResultIteratorDelete)                                                                              \
    X(TessResultIteratorNext)                                                                                \
    X(TessResultIteratorGetUTF8Text)                                                                         \
    X(TessResultIteratorGetPageIteratorConst)                                                                \
    X(TessPageIteratorIsAtBeginningOf)

// The recognition engine's library, loaded on the first recognition rather than with the program:
// it brings some fifty libraries of its own, which every start would otherwise pay for. Its C
// interface is looked up by name; the declarations come from its header, so the types are checked.
class TesseractLibrary {
public:
    // The loaded library; throws OcrEngine::Refused when it is not installed or incomplete.
    static const TesseractLibrary& get();

#define QUIRE_TESS_DECLARE(name) decltype(&::name) name = nullptr;
    QUIRE_TESSERACT_FUNCTIONS(QUIRE_TESS_DECLARE)
#undef QUIRE_TESS_DECLARE

    // A symbol of the library or of what it loaded with it (its OpenMP runtime); null when absent.
    void* symbol(const char* name) const;

    TesseractLibrary(const TesseractLibrary&) = delete;
    TesseractLibrary& operator=(const TesseractLibrary&) = delete;

private:
    TesseractLibrary() = default;
    // The library with every function above, or null with the reason in error.
    static std::unique_ptr<TesseractLibrary> load(std::string& error);
    void* m_handle = nullptr;
};
