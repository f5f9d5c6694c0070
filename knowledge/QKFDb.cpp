#include "knowledge/QKFDb.h"

#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/Texts.h"
#include "core/UDMServer.h"
#include "knowledge/KnowledgeHooks.h"
#include "knowledge/QKFDbLogic.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
TDMServer *dm() { return TDMServer::current(); }
constexpr int RoleKey = Qt::UserRole;
constexpr int RoleKind = Qt::UserRole + 1;

QTreeWidgetItem *addNode(QTreeWidget *tv, QTreeWidgetItem *parent, const QKFDbLogic::Row &r, int kind)
{
    auto *it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tv);
    it->setText(0, r.name);
    it->setData(0, RoleKey, r.id);
    it->setData(0, RoleKind, kind);
    it->setIcon(0, kind == QKFDbLogic::Formula ? Gui::icon("text-x-generic") : Gui::icon("folder"));
    return it;
}
} // namespace

TQKFDbFrm::TQKFDbFrm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QKFDbFrm"));
    setWindowTitle(QStringLiteral("专科验方"));
    resize(1000, 640);
    build();
    connect(tv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { tvClick(it); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TQKFDbFrm::build()
{
    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    memFunction = new QPlainTextEdit(this);
    memFunction->setObjectName(QStringLiteral("memFunction"));
    memFunction->setFixedHeight(76);
    memFunction->setPlaceholderText(QStringLiteral("功用"));
    left->addWidget(memFunction);
    memMainFunction = new QPlainTextEdit(this);
    memMainFunction->setObjectName(QStringLiteral("memMainFunction"));
    memMainFunction->setFixedHeight(120);
    memMainFunction->setPlaceholderText(QStringLiteral("主治"));
    left->addWidget(memMainFunction);

    auto *bar = new QHBoxLayout;
    lblPre = new QLabel(QStringLiteral("方剂名"), this);
    lblPre->setObjectName(QStringLiteral("lblPre"));
    QFont f = lblPre->font();
    f.setBold(true);
    // The program's font is set in pixels (its point size is -1).
    f.setPixelSize(QFontInfo(f).pixelSize() + 3);
    lblPre->setFont(f);
    bar->addWidget(lblPre, 1);
    Button2 = new QPushButton(Gui::icon("document-save"), QStringLiteral("保存修改"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    bar->addWidget(Button2);
    left->addLayout(bar);

    sgHerb = new QTableWidget(2, 4, this);
    sgHerb->setObjectName(QStringLiteral("sgHerb"));
    sgHerb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgHerb->verticalHeader()->hide();
    sgHerb->horizontalHeader()->hide();
    sgHerb->verticalHeader()->setDefaultSectionSize(30);
    // The id column is wide enough for a four-digit herb id.
    const int widths[] = {48, 118, 99, 143};
    for (int c = 0; c < 4; ++c)
        sgHerb->setColumnWidth(c, widths[c]);
    sgHerb->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(sgHerb, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Button1 = new QPushButton(Gui::icon("document-new"), QStringLiteral("生成处方"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    bottom->addWidget(Button1);
    left->addLayout(bottom);

    edtId = new QLineEdit(QStringLiteral("0"), this);
    edtId->setObjectName(QStringLiteral("edtId"));
    edtId->hide();
    root->addLayout(left, 1);

    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setFixedWidth(350);
    root->addWidget(tv);
    clearGrid();
}

void TQKFDbFrm::clearGrid()
{
    sgHerb->clearContents();
    sgHerb->setRowCount(2);
    const QStringList titles{QString(), QStringLiteral("中药名"), QStringLiteral("剂量"), QStringLiteral("单位")};
    for (int c = 0; c < 4; ++c) {
        auto *it = new QTableWidgetItem(titles[c]);
        it->setBackground(QColor(235, 235, 235));
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
        sgHerb->setItem(0, c, it);
    }
}

void TQKFDbFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TQKFDbFrm::FormShow()
{
    if (tv->topLevelItemCount() > 0 || !dm())
        return;
    if (const auto dirs = QKFDbLogic::topDirs(*dm()))
        for (const auto &r : *dirs)
            addNode(tv, nullptr, r, QKFDbLogic::Dir);
}

void TQKFDbFrm::tvClick(QTreeWidgetItem *node)
{
    clearGrid();
    if (!node || !dm())
        return;
    tv->setCurrentItem(node);
    const QString key = node->data(0, RoleKey).toString();
    int kind = node->data(0, RoleKind).toInt();
    if (node->childCount() == 0) {
        if (kind == QKFDbLogic::Dir) {
            const auto dirs = QKFDbLogic::subDirs(*dm(), key);
            if (dirs && dirs->isEmpty()) {
                kind = QKFDbLogic::FormulaDir;
                node->setData(0, RoleKind, kind);
            } else if (dirs) {
                for (const auto &r : *dirs)
                    addNode(tv, node, r, QKFDbLogic::isFormulaDirName(r.name) ? QKFDbLogic::FormulaDir : QKFDbLogic::Dir);
            }
        }
        if (kind == QKFDbLogic::FormulaDir)
            if (const auto list = QKFDbLogic::formulas(*dm(), key))
                for (const auto &r : *list)
                    addNode(tv, node, r, QKFDbLogic::Formula);
        node->setExpanded(true);
    }
    if (kind != QKFDbLogic::Formula)
        return;
    lblPre->setText(node->text(0));
    edtId->setText(key);
    memFunction->clear();
    memMainFunction->clear();
    if (const auto f = QKFDbLogic::formula(*dm(), key)) {
        memFunction->setPlainText(f->function);
        memMainFunction->setPlainText(f->mainFunction);
    }
    const auto rows = QKFDbLogic::details(*dm(), key);
    if (!rows)
        return;
    for (const QStringList &r : *rows) {
        int last = sgHerb->rowCount() - 1;
        if (sgHerb->item(last, 1) && !sgHerb->item(last, 1)->text().isEmpty())
            sgHerb->setRowCount(++last + 1);
        for (int c = 0; c < 4; ++c)
            sgHerb->setItem(last, c, new QTableWidgetItem(r.value(c)));
    }
}

QString TQKFDbFrm::herbIds() const
{
    QList<QStringList> rows;
    for (int r = 1; r < sgHerb->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << (sgHerb->item(r, c) ? sgHerb->item(r, c)->text() : QString());
        rows << cells;
    }
    return QKFDbLogic::herbIds(rows);
}

void TQKFDbFrm::Button2Click()
{
    const QString id = edtId->text().trimmed();
    if (id.isEmpty() || !dm())
        return;
    const bool ok = QKFDbLogic::saveTexts(*dm(), id, memFunction->toPlainText(), memMainFunction->toPlainText());
    Interaction::current().standardMessage(ok ? QKFDbLogic::kMsgSaved : QKFDbLogic::kMsgFailed);
}

void TQKFDbFrm::Button1Click()
{
    const auto open = KnowledgeHooks::formulaOpener.get();
    if (!open) {
        Interaction::current().standardMessage(Texts::kNotInstalled);
        return;
    }
    open(herbIds(), QKFDbLogic::formulaName(lblPre->text()));
    close();
}
