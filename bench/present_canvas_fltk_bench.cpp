// Linux: a repaint and putting its picture on screen as the FLTK back end does
// it, at display scales 1 and 2 side by side (BM_ClearCanvas, a memset of the
// canvas, is the yardstick). Wall time, X server included: each round waits
// until the server has drawn. Run it in an X server whose screen holds the
// canvas at scale 2:
//   xvfb-run -s "-screen 0 1600x1200x24" build/bench/benchmarks --benchmark_filter='Present|ClearCanvas'
#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/full_viewer.h"
#include "platform/fltk/fltk_backend.h"
#include "tests/support/test_backend.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"

namespace {

// A random megabyte, the file every round shows.
std::string RandomFile() {
    const std::string path = std::string(P_tmpdir) + "/vexelor-bench-present.bin";
    std::vector<unsigned char> bytes(1 << 20);
    std::mt19937 gen(11);
    for (auto& b : bytes) b = static_cast<unsigned char>(gen());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// A shown window holding only the canvas at the scale, made once per scale.
fltk_backend::CanvasWidget* CanvasAt(int k) {
    static std::map<int, fltk_backend::CanvasWidget*> canvases;
    auto it = canvases.find(k);
    if (it != canvases.end()) return it->second;
    auto* window = new Fl_Window(CanvasImage::kWidth * k, CanvasImage::kHeight * k, "present bench");
    auto* canvas = new fltk_backend::CanvasWidget(0, 0, k);
    window->end();
    window->show();
    window->wait_for_expose();  // nothing is drawn before the window is on screen
    return canvases[k] = canvas;
}

void BM_RepaintAndPresent(benchmark::State& state) {
    if (!fl_display) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            state.SkipWithError("no X display");
            return;
        }
        Fl::visual(FL_RGB);
        fl_open_display(display);
    }
    fltk_backend::CanvasWidget* canvas = CanvasAt(static_cast<int>(state.range(0)));
    StartTestViewer(fullViewer);
    OpenDataFile(RandomFile());
    TkSetScrollPosition(Ctl(WidthScroll), 80);
    int row = 0;
    for (auto _ : state) {
        TkSetScrollPosition(Ctl(RowScroll), row++ % 64);  // a new picture each round
        Redraw();
        canvas->picture = &TkCanvasPicture();
        canvas->redraw();
        Fl::flush();
        XSync(fl_display, False);
    }
    canvas->picture = nullptr;
    EndViewer();
}
BENCHMARK(BM_RepaintAndPresent)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
