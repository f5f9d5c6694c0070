#pragma once
// One result row of the main window's quick search: name and a button to the entry's page.
#include <QFrame>

class QLabel;
class TPanel;

class TSearchModFra : public QFrame {
    Q_OBJECT
public:
    explicit TSearchModFra(const QString &name, QWidget *parent = nullptr);
    void Init();
    void setRow(const QString &name, const QString &id, qint32 mdTag, const QString &url, const QString &caption);
    void pnlViewClick();

    QLabel *lblName = nullptr;
    TPanel *pnlView = nullptr;
    QString id;
    QString url;
    qint32 mdTag = 0;

signals:
    // A symptom with the clinic's own formulas: the consultation shows them (id, shown name).
    void personalFormulas(const QString &id, const QString &name);

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
};
