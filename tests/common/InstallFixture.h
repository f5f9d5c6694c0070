#pragma once
// What most test classes hold beside QObject: the running case's installation, its recorded messages
// and a count or number read from the clinic file.
#include "TestInstall.h"

#include <memory>

struct InstallFixture {
    std::unique_ptr<TestInstall> inst;

    RecordingInteraction &rec() { return inst->recorder(); }
    int count(const QString &sql, const QVariantList &values = {}) { return inst->count(sql, values); }
    double num(const QString &sql, const QVariantList &values = {}) { return inst->scalar(sql, values).toDouble(); }
};
