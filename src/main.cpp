#include "shell/DisplayCheck.h"
#include "shell/FontWarmUp.h"
#include "shell/StartUp.h"
#include "shell/StartUpHeap.h"

#include <QApplication>
#include <cstdio>

// About what start-up allocates on the main thread, the splash's image included.
constexpr std::size_t kStartUpHeapBytes = 1536 << 10;

int main(int argc, char** argv)
{
    // With no display that opens Qt would abort inside QApplication: one line
    // instead.
    if (const std::string line = NoDisplayLine(argc, argv); !line.empty()) {
        std::fputs(line.c_str(), stderr);
        return kStartUpFailedExitCode;
    }
    startupheap::Reserve(kStartUpHeapBytes);
    StartFontWarmUp();
    QApplication app(argc, argv);
    ReleaseProbedDisplay();
    const FontWarmUpWithToolkit fontsWithToolkit;
    return Main();
}
