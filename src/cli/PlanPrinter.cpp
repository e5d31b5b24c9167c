#include "cli/PlanPrinter.h"

namespace vx::cli {

int printPlan(const Job& job, const Shard& shard, ExistingOutput existing, QTextStream& out) {
    const BatchPlan plan = BatchPlan::of(job);
    const std::vector<bool> rows = rowsOfShard(job.photos, shard);
    int shown = 0;
    int marked = 0;
    for (int i = 0; i < plan.outputs().size(); ++i) {
        const PlannedOutput& p = plan.outputs()[i];
        if (!rows[static_cast<std::size_t>(p.row)])
            continue;
        ++shown;
        const QStringList marks = plan.marks(i, existing);
        if (!marks.isEmpty())
            ++marked;
        out << p.sourcePath << '\t' << p.pageText() << '\t' << p.outputPath << '\t'
            << marks.join(QStringLiteral("; ")) << '\n';
    }
    out << "Plan: " << shown << " output(s), " << marked << " marked.\n";
    out.flush();
    return marked > 0 ? 1 : 0;
}

} // namespace vx::cli
