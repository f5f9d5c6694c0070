#pragma once
// An installation with the demo data and a dictionary holding its aliases and price list, icons ready:
// the start of the tests that open prescription and knowledge pages.
#include "InstallFixture.h"
#include "core/Dictionary.h"

struct DemoFixture : InstallFixture {
    std::unique_ptr<TDictionary> dict;

    // False, with the reason printed, when the installation or the dictionary could not be built.
    bool startDemo();
    // The consultation's prescription pages are the real herbal, patent and therapy editors on `dict`.
    void useRealEditors();
    static void clearEditors();
};
