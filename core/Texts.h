#pragma once
// Texts that many forms show alike, kept once so they cannot drift apart.
#include <QString>

namespace Texts {
inline const QString kSaved = QStringLiteral("保存成功");
inline const QString kSaveFailed = QStringLiteral("保存失败");
inline const QString kSaveFailedRetry = QStringLiteral("保存失败，重新保存");
inline const QString kSaveFailedPleaseRetry = QStringLiteral("保存失败，请重新保存");
inline const QString kNotInstalled = QStringLiteral("该功能模块未安装");
inline const QString kDeleteFailed = QStringLiteral("删除失败");
inline const QString kDeleteFailedRetry = QStringLiteral("删除失败，重新删除");
}
