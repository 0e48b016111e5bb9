// Hex entry benchmark: regrouping a pasted 1 MB of hex digits, as the model does it and as
// the send-string window's field does it (the paste, the regrouping and the write-back).
// The aim is 200 ms or less.
#include "dialogs/HexEntry.h"
#include "dialogs/winSendString.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <benchmark/benchmark.h>

namespace {

QString pastedHex()
{
    QString s;
    s.reserve(1 << 20);
    const char digits[] = "0123456789abcdef";
    for (int i = 0; i < (1 << 20); ++i)
        s += QLatin1Char(digits[(i * 7) & 15]);
    return s;
}

void BM_RegroupModel(benchmark::State& state)
{
    const QString text = pastedHex();
    for (auto _ : state)
        benchmark::DoNotOptimize(HexEntryModel::regroup(text, int(text.size())));
}
BENCHMARK(BM_RegroupModel)->Unit(benchmark::kMillisecond);

void BM_RegroupInTheField(benchmark::State& state)
{
    const QString text = pastedHex();
    auto* w = new winSendString(nullptr);
    w->show();
    w->radioStringFormat(1)->click();
    for (auto _ : state) {
        w->txtSendData()->clear();
        w->txtSendData()->insertPlainText(text);
        QCoreApplication::processEvents();
    }
    delete w;
}
BENCHMARK(BM_RegroupInTheField)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
