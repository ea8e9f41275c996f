// nacrel-bench's one table: a row per benchmark as it finishes, with the frame
// and each timing slot as multiples of the host's copy pass at the same size.
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
};

}  // namespace bench
