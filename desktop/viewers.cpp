#include "desktop/viewers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace klio::desktop {
namespace {

// How long a viewer gets to close its window before it is ended outright.
constexpr int kCloseWaitMs = 3000;

}  // namespace

QString Viewers::findProgram() {
    const QString name = QString::fromLatin1(kProgramName);
    const QFileInfo beside(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
    if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(name);
}

bool Viewers::show(const QString& file) {
    if (!available()) return false;
    auto process = std::make_unique<QProcess>();
    process->setProgram(program_);
    process->setArguments({file});
    // Each viewer opens a step below the last one still open, not all at the same spot.
    std::erase_if(running_, [](const auto& p) { return p->state() == QProcess::NotRunning; });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPlaceVariable), QString::number(running_.size()));
    process->setProcessEnvironment(env);
    process->start();
    if (!process->waitForStarted()) return false;
    running_.push_back(std::move(process));
    return true;
}

void Viewers::closeAll() {
    for (auto& process : running_) {
        if (process->state() != QProcess::NotRunning) process->terminate();
    }
    for (auto& process : running_) {
        if (process->state() == QProcess::NotRunning) continue;
        if (!process->waitForFinished(kCloseWaitMs)) {
            process->kill();
            process->waitForFinished(kCloseWaitMs);
        }
    }
    running_.clear();
}

}  // namespace klio::desktop
