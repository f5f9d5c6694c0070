#pragma once
// The work list TRegListFrm: the landing page of the doctor and the therapist, docked into the main
// window's sheet tsRegList. Left: 100 patient cards (TPatModFra) in three views, "今日客户" (today, a
// date range or a search), "理疗" (open therapy courses) and "待复诊" (patients due back); right: the
// page control pg whose sheet tsAI hosts the consultation form, created once. A card opens its visit
// in the consultation, the patient's records, the comparison of the episode or the therapy course
// record. The consultation reads the active view (activeTab) and calls back through its WorkListLink.
// Whatever reloads the list or opens another visit asks first while the consultation holds unsaved work.
// Ranges cover whole days; the fee line rounds half away from zero; repeated copies of a record
// register once; "本疗程结束" only reports a course it closed.
#include <QFuture>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "frontdesk/RegListLogic.h"

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTabWidget;
class QTimer;
class WorkListForm;
class TMainWinFrm;
class TPanel;
class TPatModFra;

class TRegListFrm : public QWidget {
    Q_OBJECT
public:
    explicit TRegListFrm(TMainWinFrm &mainWin, QWidget *parent = nullptr);
    ~TRegListFrm() override;

    // The one work list of the program; null while none exists.
    static TRegListFrm *current();

    void tmr1Timer();
    // Reloads the list: name '' and redate '' today or the chosen range, a name a search, "LL" the
    // therapy courses, "redt" the patients due back. The cards empty at once; the rows are read in a
    // worker and become cards when they are back. Of loads asked for one after another only the last
    // one's rows are shown.
    void GetRegList(const QString &name, const QString &redate);
    // A load of the list is running, or the sign-in's consultation is still being built; listLoaded()
    // follows when the rows are on the cards.
    bool loading() const { return m_loading || m_building; }
    // The consultation's unsaved work is given up only when the doctor agrees (asked once); true when the
    // list may reload or open another visit in it.
    bool consultationMayChange();
    void lblTodayClick();
    void lblLLClick();
    void lblreClick();
    void pnlDtClick();
    void pnlDTOKClick();
    void pnlDTCloseClick();
    void edtTelChange();
    void imgCloseSrcClick();
    void imgRefreshClick();
    void pnlDJClick();
    void lblZLClick(TPatModFra *card);
    void pnlBLClick(TPatModFra *card);
    void lblClinicTimesClick(TPatModFra *card);

    // Cards by name and telephone (visible cards in order).
    void GetCurr(const QString &patName, const QString &tel);
    TPatModFra *GetCurrPatMod(const QString &patName, const QString &tel) const;
    void SetCurrComplete(const QString &patName, const QString &tel);
    void GetCurr_1(const QString &outpatNum);
    void GetCurr_2(const QString &patName, const QString &tel, const QString &fee, const QString &syn);
    // The card of a visit the consultation saved shows its stored fee and diagnosis.
    void refreshCard(const QString &outpatNum);
    void SetPnlTitle(const QString &tit);
    void SetImgAddVS(bool bl);

    // The consultation form docked in tsAI, created on first use.
    // The consultation with every editor; staged: made for the sign-in, its later editors left to the
    // next turns of the event loop.
    WorkListForm *consultation(bool staged = false);
    // The consultation as it stands, made (with its first editor) if missing: the work list's own
    // settings need none of the editors the sign-in leaves to the event loop.
    WorkListForm *consultationAsIs();
    // Cards in use.
    int visibleCards() const;
    // The view tab in force: a date range or a search stays in "今日客户" without marking it.
    enum class Tab { None, Today, Therapy, Return };
    Tab activeTab() const { return m_tab; }
    // The view flags the consultation reads.
    bool todayActive() const;
    bool therapyActive() const;
    bool returnActive() const;

    // Null until a row first needs the card (cardAt); cards() are the ones made.
    std::array<TPatModFra *, 100> ArrTPatMod{};
    std::span<TPatModFra *const> cards() const { return {ArrTPatMod.data(), size_t(m_madeCards)}; }

    QWidget *pnlLeft = nullptr;
    QWidget *pnlSearchBox = nullptr;
    QLineEdit *edtTel = nullptr;
    TPanel *pnlDJ = nullptr;
    TPanel *pnlDt = nullptr;
    QLabel *imgDt = nullptr;
    TPanel *lblToday = nullptr;
    TPanel *lblLL = nullptr;
    TPanel *lblre = nullptr;
    QWidget *pnlCurr = nullptr;
    TPanel *imgRefresh = nullptr;
    QWidget *pnlSearchRlt = nullptr;
    QLabel *lblSearchRlt = nullptr;
    TPanel *imgCloseSrc = nullptr;
    QWidget *pnlMDT = nullptr;
    QCalendarWidget *mdt1 = nullptr;
    QCalendarWidget *mdt2 = nullptr;
    TPanel *pnlDTOK = nullptr;
    TPanel *pnlDTClose = nullptr;
    QLabel *pnlLoadData = nullptr;
    QScrollArea *sb = nullptr;
    QTabWidget *pg = nullptr;
    QWidget *tsAI = nullptr;
    QTimer *tmr1 = nullptr;

signals:
    void listLoaded();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *m_cards = nullptr; // what the cards lie on, in the scroll box
    Tab m_tab = Tab::Today;
    int m_madeCards = 0;
    void build();
    void FormShow();
    void markView(TPanel *active);
    void placeRefresh(TPanel *after);
    void showSearchHeader();
    void layoutCards();
    // Card k, made on first use.
    TPatModFra *cardAt(int k);
    void fitConsultation();
    // The sign-in's consultation is whole and shown: its editors, links and today's settings.
    void consultationBuilt(WorkListForm *f);
    // Today's view: the list part (dates, marks, the load) and the consultation's part.
    void showTodayList();
    void todayInConsultation(WorkListForm *f);
    // The card's visit into the consultation (fields, patient boxes); no load.
    void visitToConsultation(TPatModFra *card);
    void wireConsultation(WorkListForm *f);
    void openReminder(const QDate &date);
    // The rows of the newest load (null: the read failed) become cards, a few each turn of the event
    // loop; loadDone() follows the last.
    void showRows(const WorkList::Query &q, std::shared_ptr<const QList<WorkList::CardRow>> rows, quint64 load);
    void fillCards(const WorkList::Query &q, std::shared_ptr<const QList<WorkList::CardRow>> rows,
                   const QList<int> &slots_, int from, quint64 load);
    void loadDone();
    // Runs f once the rows being loaded are on the cards; at once when no load runs. What finds cards
    // (the visit to open or mark) waits for them this way.
    bool deferWhileLoading(std::function<void()> f);
    bool doctor() const;
    bool therapist() const;

    TMainWinFrm &m_main;
    bool m_shown = false;
    bool m_loading = false;
    bool m_building = false; // the sign-in's consultation is built over turns
    bool m_waitCursor = false;
    QString m_telSearched; // what the search box held at its last reload
    quint64 m_newestLoad = 0;
    QList<QFuture<void>> m_loads;
    QList<std::function<void()>> m_afterLoad;
};
