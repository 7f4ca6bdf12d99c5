// One frame of the sea's height computation as built, beside a literal reference that
// lowers each wave's phase with an atomic compare-and-swap per evaluation.
#include "CSea.h"
#include "CTableSin.h"
#include "CWave.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The reference keeps its own copy of the 25 waves, each with an atomic phase.
class LiteralSea
{
public:
    // The member n has to stay declared before heights, because members are initialised in
    // declaration order and n * n sizes the grid. The phases get their number here as well, since
    // atomics can be neither copied nor moved when a vector grows.
    explicit LiteralSea(const CSea &sea)
        : n(sea.size())
        , coords(sea.coordinates())
        , heights(n * n, 0.0)
        , phases(sea.waveList().size())
    {
        for (const QSharedPointer<CWave> &w : sea.waveList())
            params.push_back({w->centreX(), w->centreY(), w->coefficient(), w->phaseStep()});
        // Before C++20 a default-constructed atomic holds no usable value, so the phases need this
        // store before their first load.
        for (auto &p : phases)
            p.store(0.0);
    }

    // Relies on bandBounds giving separate row ranges: the workers then write heights without a
    // lock and contend only for the phases, which carry on from frame to frame.
    void computeHeights(int threads)
    {
        QThreadPool pool;
        for (int b = 0; b < threads; ++b) {
            int first = 0, last = 0;
            CSea::bandBounds(b, threads, n, first, last);
            pool.start(makeRunnable(first, last));
        }
        // Waits without a time limit, as the runnables hold a bare pointer to this object and the
        // frame counts as done on return.
        pool.waitForDone(-1);
    }

private:
    struct Param
    {
        double x0, y0, k, omega;
    };

    QRunnable *makeRunnable(int first, int last)
    {
        struct R : QRunnable
        {
            LiteralSea *s;
            int first, last;
            R(LiteralSea *s, int f, int l)
                : s(s)
                , first(f)
                , last(l)
            {
            }
            void run() override { s->rows(first, last); }
        };
        // The pool deletes the runnable after run(), since autoDelete is on by default.
        return new R(this, first, last);
    }

    void rows(int first, int last)
    {
        // With 25 waves the scale is 3.0 / 25 = 0.12.
        const double scale = 3.0 / params.size();
        for (int i = first; i < last; ++i) {
            const double y = coords[i];
            for (int j = 0; j < n; ++j) {
                const double x = coords[j];
                double sum = 0.0;
                for (size_t w = 0; w < params.size(); ++w) {
                    const Param &p = params[w];
                    double old = phases[w].load(std::memory_order_relaxed);
                    double next = old - p.omega;
                    // A failed exchange loads the current phase into old, so next has to be worked
                    // out again. Each evaluation thus takes exactly one step: with one thread, the
                    // first point of the first frame sees -omega and the second -2 * omega. With
                    // more threads, which point gets which step depends on timing.
                    while (!phases[w].compare_exchange_weak(old, next))
                        next = old - p.omega;
                    const double dx = x - p.x0, dy = y - p.y0;
                    sum += table.value(next + p.k * (dx * dx + dy * dy));
                }
                heights[i * n + j] = sum * scale;
            }
        }
    }

    int n;
    QVector<double> coords;
    std::vector<double> heights;
    std::vector<Param> params;
    std::vector<std::atomic<double>> phases;
    CTableSin table;
};

void BM_SeaFrame(benchmark::State &state)
{
    std::srand(1234);
    CSea sea(nullptr);
    const int threads = int(state.range(0));
    for (auto _ : state)
        sea.computeHeights(threads);
    // The 250000 is a fixed number, not worked out from sea.size(), so it does not follow a change
    // of the grid. kIsRate divides the total by the elapsed time.
    state.counters["evals/s"] = benchmark::Counter(250000.0 * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

// The arithmetic alone: all rows on the calling thread, without the per-frame pool.
void BM_SeaRowsOnly(benchmark::State &state)
{
    std::srand(1234);
    CSea sea(nullptr);
    // One whole frame first: it sets up the rows that computeRows writes through.
    sea.computeHeights(1);
    for (auto _ : state)
        sea.computeRows(0, sea.size());
}

void BM_LiteralReferenceFrame(benchmark::State &state)
{
    std::srand(1234);
    CSea sea(nullptr);
    LiteralSea ref(sea);
    const int threads = int(state.range(0));
    for (auto _ : state)
        ref.computeHeights(threads);
    state.counters["evals/s"] = benchmark::Counter(250000.0 * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

// Remembers each run's real time per iteration so that main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Aggregates such as a mean are left out, and so are runs without iterations, which would
        // divide by zero. A run of 2 s over 400 iterations is kept as 0.005.
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// One band, two bands, and as many as the program would use here (when that is more).
void threadCounts(benchmark::internal::Benchmark *b)
{
    b->Arg(1)->Arg(2);
    // Only above two, so that no count is registered twice.
    if (QThread::idealThreadCount() > 2)
        b->Arg(QThread::idealThreadCount());
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SeaFrame)->Apply(threadCounts);
BENCHMARK(BM_SeaRowsOnly)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralReferenceFrame)->Apply(threadCounts);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Tries each count up to the largest and prints those that both benchmarks ran: with an ideal
    // count of 8, these are 1, 2 and 8. A run left out by a filter has no entry, and its line is
    // skipped.
    for (int n = 1; n <= qMax(2, QThread::idealThreadCount()); ++n) {
        const std::string t = std::to_string(n);
        // The key has to match the library's run name: function, Arg value and the suffix that
        // UseRealTime adds.
        const auto sea = reporter.seconds.find("BM_SeaFrame/" + t + "/real_time");
        const auto ref = reporter.seconds.find("BM_LiteralReferenceFrame/" + t + "/real_time");
        if (sea != reporter.seconds.end() && ref != reporter.seconds.end())
            std::printf("threads %s: sea frame %.3f ms, literal reference %.3f ms, ratio %.1fx\n",
                        t.c_str(), sea->second * 1e3, ref->second * 1e3, ref->second / sea->second);
    }
    benchmark::Shutdown();
    return 0;
}
