#pragma once
// One visit of the comparison window TMedCmpFrm: the visit label and date with "生成病历", the entries
// as chips, the diagnosis, and the two herbal prescriptions as herb cells. Recurring items of the first
// visit are drawn red. Cards live as long as the window; only the chips are made per load.
#include "frontdesk/MedCmpLogic.h"

#include <QFrame>
#include <array>
#include <functional>

class QLabel;
class TPanel;
class TSelSymFra;

class TMedCmpModFra : public QFrame {
    Q_OBJECT
public:
    explicit TMedCmpModFra(const QString &name, QWidget *parent = nullptr);

    // A herb cell: name, dosage and unit.
    class HerbCell : public QFrame {
    public:
        HerbCell(const QString &name, QWidget *parent);
        void Init();
        void setRed(bool red);
        bool isRed() const { return m_red; }
        QString id;
        double price = 0;
        QLabel *lblName = nullptr;
        QLabel *edtDosage = nullptr;
        QLabel *lblUnit = nullptr;

    private:
        bool m_red = false;
    };

    void Init();
    // Frees the chips, empties and hides every herb cell, second prescription panel of height 0.
    void Clear();
    // The visit's texts, chips and herbs; lays the card out.
    void fill(const VisitCompare::Visit &v, const std::function<double(const QString &herbId)> &price);
    // Red names of recurring entries and herbs (parallel to the visit's entries and first herbs).
    void mark(const QList<bool> &entries, const QList<bool> &herbs);
    // Heights of the parts added up; the card takes it.
    void layoutParts();

    QString outpatNum;
    int SelSymCount = 0;
    std::array<HerbCell *, 30> ArrHer{};
    std::array<HerbCell *, 30> ArrHer_2{};
    std::array<TSelSymFra *, 100> ArrSelSym{};

    QWidget *pnlDate = nullptr;
    QLabel *lblNo = nullptr;
    QLabel *lblDate = nullptr;
    TPanel *pnlImport = nullptr;
    QWidget *pnlMedRcd = nullptr;
    QWidget *pnlSyms = nullptr;
    QWidget *pnlTCM = nullptr;
    QLabel *lblTCM = nullptr;
    QWidget *pnlPRBar = nullptr;
    QWidget *pnlPR1 = nullptr;
    QLabel *lblPreName1 = nullptr;
    QWidget *pnlPR2 = nullptr;
    QLabel *lblPreName2 = nullptr;

signals:
    void importClicked(TMedCmpModFra *card);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    int layHerbs(std::array<HerbCell *, 30> &cells, QLabel *title);
    int layChips();
};
