#include "knowledge/OpeUpt.h"

#include "core/Dictionary.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "knowledge/EditorTree.h"
#include "knowledge/KnowledgeHooks.h"
#include "knowledge/Search.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {
constexpr int kRows = 15;
constexpr int kOperCol = 14;
constexpr int RoleId = Qt::UserRole; // where the lookup popup puts a picked entry's id

TPanel *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent, caption);
    Gui::makeBlueButton(b);
    return b;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAutoFillBackground(true);
    Gui::fill(l, QColor(232, 238, 248));
    return l;
}

QString text(const QTableWidget *sg, int r, int c)
{
    const QTableWidgetItem *it = sg->item(r, c);
    return it ? it->text().trimmed() : QString();
}
} // namespace

TOpeUptFrm::TOpeUptFrm(TDictionary &dict, QWidget *parent) : TBaseFrm(parent, QStringLiteral("处置方案")), m_dict(dict)
{
    setObjectName(QStringLiteral("OpeUptFrm"));
    resize(1362, 676);
    build();
}

void TOpeUptFrm::build()
{
    QWidget *c = center();
    const EditorTree::Layout l = EditorTree::layOut(*this, c, {"tvOperator", 560, 200, true, 315, 300, "btn1"});
    tvOperator = l.tree;
    btn1 = l.save;
    auto act = [this](const char *name, const QString &t, void (TOpeUptFrm::*slot)()) {
        QAction *a = pmTree->addAction(t);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    act("MenuItem2", QStringLiteral("添加"), &TOpeUptFrm::MenuItem2Click);
    act("MenuItem3", QStringLiteral("保存"), &TOpeUptFrm::MenuItem3Click);
    act("N4", QStringLiteral("删除"), &TOpeUptFrm::N4Click);
    QAction *save = pmTree->addAction(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("Save1"));
    connect(save, &QAction::triggered, this, [this] { EditorTree::saveFile(tvOperator, QStringLiteral("ope.txt")); });
    QAction *load = pmTree->addAction(QStringLiteral("Load"));
    load->setObjectName(QStringLiteral("N7"));
    connect(load, &QAction::triggered, this, [this] { EditorTree::loadFile(tvOperator, QStringLiteral("ope.txt")); });

    const int x0 = 315;
    btn6 = button("btn6", QStringLiteral("新建"), c);
    btn6->setGeometry(x0 + 585, 10, 90, 30);

    pg = new QTabWidget(c);
    pg->setObjectName(QStringLiteral("pg"));
    pg->setGeometry(x0, 50, 1362 - x0 - 20, 560);
    auto *ts = new QWidget;
    ts->setObjectName(QStringLiteral("tsExplain"));
    pg->addTab(ts, QStringLiteral("解释"));
    const int w = pg->width() - 12;
    redtExplain = new QTextEdit(ts);
    redtExplain->setObjectName(QStringLiteral("redtExplain"));
    redtExplain->setGeometry(5, 5, w, 90);
    caption(QStringLiteral("    针灸方案"), ts)->setGeometry(5, 100, w, 26);
    sgAcu = new QTableWidget(kRows, 15, ts);
    sgAcu->setObjectName(QStringLiteral("sgAcu"));
    sgAcu->setGeometry(5, 126, w, 230);
    sgAcu->verticalHeader()->hide();
    sgAcu->horizontalHeader()->hide();
    sgAcu->verticalHeader()->setDefaultSectionSize(26);
    sgAcu->setColumnWidth(0, 3);
    sgAcu->setColumnWidth(1, 200);
    sgAcu->setColumnWidth(2, 69);
    for (int i = 3; i <= 13; ++i)
        sgAcu->setColumnWidth(i, 60);
    sgAcu->setColumnWidth(kOperCol, 200);
    caption(QStringLiteral("    加减"), ts)->setGeometry(5, 362, w / 2 - 5, 26);
    memAdjust = new QPlainTextEdit(ts);
    memAdjust->setObjectName(QStringLiteral("memAdjust"));
    memAdjust->setGeometry(5, 388, w / 2 - 5, 138);
    caption(QStringLiteral("    适应证"), ts)->setGeometry(w / 2 + 5, 362, w / 2, 26);
    ope_sgSym = new QTableWidget(6, 4, ts);
    ope_sgSym->setObjectName(QStringLiteral("ope_sgSym"));
    ope_sgSym->setGeometry(w / 2 + 5, 388, w / 2, 138);
    ope_sgSym->verticalHeader()->hide();
    ope_sgSym->horizontalHeader()->hide();
    ope_sgSym->setColumnWidth(0, 3);
    ope_sgSym->setColumnWidth(1, 230);
    ope_sgSym->setColumnWidth(2, 99);
    ope_sgSym->setColumnWidth(3, 110);

    connect(tvOperator, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { tvOperatorClick(n); });
    EditorTree::showKeyedNode(tvOperator, [this](QTreeWidgetItem *n) { tvOperatorClick(n); });
    connect(btn1, &TPanel::clicked, this, &TOpeUptFrm::btn1Click);
    connect(btn6, &TPanel::clicked, this, &TOpeUptFrm::btn6Click);
    connect(l.addSave, &TPanel::clicked, this, &TOpeUptFrm::Button1Click);
    connect(l.addClose, &TPanel::clicked, this, [this] {
        pnlAdd->hide();
        edtNode->clear();
    });
    connect(edtNode, &QLineEdit::textEdited, edtName, &QLineEdit::setText);
    connect(edtSymSrc, &QLineEdit::textEdited, this, &TOpeUptFrm::edtSymSrcChange);
    connect(btnSearch, &TPanel::clicked, this, &TOpeUptFrm::btnSearchClick);
    connect(sgAcu, &QTableWidget::cellChanged, this, &TOpeUptFrm::cellChanged);
    sgAcu->installEventFilter(this);
    connect(sgAcu, &QTableWidget::cellDoubleClicked, this, [this](int r, int col) {
        const QTableWidgetItem *it = sgAcu->item(r, col);
        if (col >= 2 && col <= 13 && it && !it->data(RoleId).toString().isEmpty() && KnowledgeHooks::acuViewer.get())
            KnowledgeHooks::acuViewer.get()(it->data(RoleId).toString());
    });
    clearGrid();
}

void TOpeUptFrm::clearGrid()
{
    m_filling = true;
    sgAcu->clearContents();
    sgAcu->setRowCount(kRows);
    const QStringList heads = {QString(), QStringLiteral("分类名")};
    sgAcu->setItem(0, 1, new QTableWidgetItem(QStringLiteral("分类名")));
    for (int i = 2; i <= 13; ++i)
        sgAcu->setItem(0, i, new QTableWidgetItem(QStringLiteral("穴位%1").arg(i - 1)));
    sgAcu->setItem(0, kOperCol, new QTableWidgetItem(QStringLiteral("操作方法")));
    for (int i = 0; i < 15; ++i)
        if (auto *it = sgAcu->item(0, i))
            it->setFlags(Qt::ItemIsEnabled);
    m_filling = false;
}

void TOpeUptFrm::FormShow()
{
    ope_sgSym->setItem(0, 1, new QTableWidgetItem(QStringLiteral("针灸方案")));
    ope_sgSym->setItem(0, 2, new QTableWidgetItem(QStringLiteral("症状")));
    ope_sgSym->setItem(0, 3, new QTableWidgetItem(QStringLiteral("证候")));
    EditorTree::load(tvOperator, QStringLiteral("ope"));
}

bool TOpeUptFrm::setAcupoint(int row, int col, const QString &name)
{
    QTableWidgetItem *it = sgAcu->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        sgAcu->setItem(row, col, it);
    }
    const bool was = m_filling;
    m_filling = true;
    it->setText(name);
    it->setData(RoleId, QVariant());
    bool found = false;
    for (int i = 0; i < m_dict.LstHerbPrice.count() && !found; ++i) {
        const TAliease *e = m_dict.LstHerbPrice.object(i);
        if (e && e->classId == QLatin1String("3") && e->className == QStringLiteral("针灸") && e->ids.isEmpty() &&
            e->name == name.trimmed()) {
            it->setData(RoleId, e->id);
            found = true;
        }
    }
    it->setForeground(found || name.isEmpty() ? QColor(Qt::black) : QColor(Qt::red));
    m_filling = was;
    return found;
}

void TOpeUptFrm::cellChanged(int row, int col)
{
    if (m_filling || row < 1 || col < 2 || col > 13)
        return;
    setAcupoint(row, col, text(sgAcu, row, col));
}

void TOpeUptFrm::tvOperatorClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    clearGrid();
    edtName->setText(node->text(0));
    edtId->clear();
    held = {};
    if (node->childCount() > 0) {
        showIndications({});
        return;
    }
    TDMServer *dm = TDMServer::current();
    const OpeUpt::Loaded l = dm ? OpeUpt::Load(*dm, node->text(0)) : OpeUpt::Loaded{};
    if (!l.plan) {
        showIndications({});
        return;
    }
    held = {l.plan->opeId, l.plan->aid};
    edtId->setText(QString::number(l.plan->opeId));
    edtName->setText(l.plan->name);
    redtExplain->setPlainText(l.plan->content);
    memAdjust->setPlainText(l.plan->adjust);
    const auto groups = AcuPlan::groups(l.plan->ids);
    m_filling = true;
    for (int k = 0; k < groups.size() && k + 1 < kRows; ++k) {
        sgAcu->setItem(k + 1, 1, new QTableWidgetItem(groups[k].title));
        // Without a title the first acupoint still goes to 穴位1.
        for (int i = 0; i < groups[k].points.size() && i < AcuPlan::kMaxPoints; ++i) {
            auto *it = new QTableWidgetItem(groups[k].points[i].text);
            it->setData(RoleId, groups[k].points[i].id);
            sgAcu->setItem(k + 1, 2 + i, it);
        }
        sgAcu->setItem(k + 1, kOperCol, new QTableWidgetItem(groups[k].oper));
    }
    if (groups.size() == 1 && groups[0].title.isEmpty())
        sgAcu->setItem(1, 1, new QTableWidgetItem(l.plan->name));
    m_filling = false;
    showIndications(l.plan->indications);
}

void TOpeUptFrm::showIndications(const QList<OpeUpt::Indication> &list)
{
    ope_sgSym->setRowCount(qMax(6, int(list.size()) + 2));
    for (int r = 1; r < ope_sgSym->rowCount(); ++r)
        for (int c = 1; c < 4; ++c)
            ope_sgSym->setItem(r, c, new QTableWidgetItem);
    for (int k = 0; k < list.size(); ++k) {
        ope_sgSym->item(k + 1, 1)->setText(list[k].label);
        ope_sgSym->item(k + 1, 2)->setText(m_dict.GetSymNameById(list[k].symId));
        ope_sgSym->item(k + 1, 2)->setData(RoleId, list[k].symId);
        ope_sgSym->item(k + 1, 3)->setText(m_dict.GetSynNameById(list[k].synId));
        ope_sgSym->item(k + 1, 3)->setData(RoleId, list[k].synId);
    }
}

QList<AcuPlan::Row> TOpeUptFrm::gridRows() const
{
    QList<AcuPlan::Row> rows;
    for (int r = 1; r < sgAcu->rowCount(); ++r) {
        AcuPlan::Row row;
        row.title = text(sgAcu, r, 1);
        for (int col = 2; col <= 13; ++col) {
            const QTableWidgetItem *it = sgAcu->item(r, col);
            if (it && !it->data(RoleId).toString().isEmpty())
                row.points << AcuPlan::Item{it->data(RoleId).toString(), it->text().trimmed()};
        }
        row.oper = sgAcu->item(r, kOperCol) ? sgAcu->item(r, kOperCol)->text() : QString();
        rows << row;
    }
    return rows;
}

QList<OpeUpt::Indication> TOpeUptFrm::indications() const
{
    QList<OpeUpt::Indication> out;
    for (int r = 1; r < ope_sgSym->rowCount(); ++r) {
        const QString label = text(ope_sgSym, r, 1);
        if (label.isEmpty())
            continue;
        auto id = [this, r](int col, bool sym) {
            const QTableWidgetItem *it = ope_sgSym->item(r, col);
            if (!it || it->text().trimmed().isEmpty())
                return QStringLiteral("0");
            const QString stored = it->data(RoleId).toString();
            if (!stored.isEmpty() && stored != QLatin1String("0"))
                return stored;
            const QString byName = sym ? m_dict.GetSymIdByName(it->text().trimmed()) : QString();
            return byName.isEmpty() ? QStringLiteral("0") : byName;
        };
        out << OpeUpt::Indication{label, id(2, true), id(3, false)};
    }
    return out;
}

void TOpeUptFrm::btn1Click()
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    QString msg;
    const auto r = OpeUpt::Save(*dm, held, edtName->text(), redtExplain->toPlainText(), gridRows(),
                                memAdjust->toPlainText(), indications(), true, &msg);
    if (r == OpeUpt::Result::Saved)
        edtId->setText(QString::number(held.opeId));
    else if (!msg.isEmpty())
        Interaction::current().standardMessage(msg);
}

void TOpeUptFrm::btn6Click()
{
    edtId->clear();
    edtName->clear();
    redtExplain->clear();
    held = {};
    pg->setCurrentIndex(0);
}

void TOpeUptFrm::MenuItem2Click()
{
    redtExplain->clear();
    memAdjust->clear();
    pnlAdd->show();
    pnlAdd->raise();
}

void TOpeUptFrm::Button1Click()
{
    QTreeWidgetItem *sel = tvOperator->currentItem();
    TDMServer *dm = TDMServer::current();
    const QString name = edtNode->text().trimmed();
    if (!sel || !dm || name.isEmpty())
        return;
    OpeUpt::Held fresh;
    QString msg;
    if (OpeUpt::Save(*dm, fresh, name, QString(), {}, QString(), {}, false, &msg) != OpeUpt::Result::Saved) {
        if (!msg.isEmpty())
            Interaction::current().standardMessage(msg);
        return;
    }
    held = fresh;
    edtId->setText(QString::number(held.opeId));
    QTreeWidgetItem *parent = rbChild->isChecked() ? sel : sel->parent();
    auto *n = parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(tvOperator, {name});
    tvOperator->setCurrentItem(n);
    pnlAdd->hide();
    EditorTree::store(tvOperator, QStringLiteral("ope"));
}

void TOpeUptFrm::MenuItem3Click()
{
    EditorTree::store(tvOperator, QStringLiteral("ope"));
}

void TOpeUptFrm::N4Click()
{
    QTreeWidgetItem *sel = tvOperator->currentItem();
    if (!sel)
        return;
    if (held.opeId != 0)
        if (TDMServer *dm = TDMServer::current())
            OpeUpt::Delete(*dm, held.opeId);
    held = {};
    edtId->clear();
    delete sel;
}

void TOpeUptFrm::edtSymSrcChange()
{
    m_searchPos = 0;
    // The plan highlighted is the plan shown and saved.
    if (EditorTree::find(tvOperator, edtSymSrc->text(), 0) >= 0)
        tvOperatorClick(tvOperator->currentItem());
}

void TOpeUptFrm::btnSearchClick()
{
    const int i = EditorTree::find(tvOperator, edtSymSrc->text(), m_searchPos);
    if (i < 0)
        return;
    m_searchPos = i;
    tvOperatorClick(tvOperator->currentItem());
}

bool TOpeUptFrm::eventFilter(QObject *o, QEvent *e)
{
    if (o == sgAcu && e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        const int row = sgAcu->currentRow(), col = sgAcu->currentColumn();
        const QString typed = k->text();
        if (row >= 1 && col >= 2 && col <= 13 && !typed.isEmpty() && typed.at(0).isPrint() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (!m_search)
                m_search = new TSearchFrm(&m_dict, this);
            m_search->move(sgAcu->mapToGlobal(QPoint(sgAcu->width() / 2, 30)));
            m_search->openFor(sgAcu, SearchLogic::Grid::Acupoints, typed);
            return true;
        }
    }
    return TBaseFrm::eventFilter(o, e);
}
