#pragma once
// What the consultation form opens beside its findings: the assisted inquiry and the hint window of
// inquiry options (with the picks that put findings on the form), tongue pictures, lab results, the
// growth check, the related formulas of a finding, the pathogenesis note and the case sharing. It
// answers the form's aid hooks (TAiMainFrm::aids) and creates each window on first use.
#include "consultation/ChipLists.h"

#include <QObject>
#include <QString>

class QLabel;
class TAiMainFrm;
class TDictionary;
class THelpAskFrm;
class TOptionSelSymFra;
class TSymOptionFrm;
class TSynBJFrm;
class TSynPreFrm;
class TTestResultFrm;
class TTonguePicFrm;
class TTongueViewFrm;
class TPanel;

class TConsultationAids : public QObject {
    Q_OBJECT
public:
    TConsultationAids(TAiMainFrm &form, TDictionary &dict);

    // Assisted inquiry
    void imgHelpAskClick();
    void N9Click();
    void SelectOption(const Chips::Chip &chip);
    void AddSelSym_1(TOptionSelSymFra *option);
    void UnSelSymColor(const QString &id);
    // Lab results, tongue pictures
    void imgTestAddClick(const QString &group);
    void ImgTongueAddClick();
    void ImgTongueViewClick();
    void GetTongue(const QString &patId, const QString &imgPath, TPanel *view);
    void showReferencePicture(const QString &caption);
    // Related formulas, pathogenesis, case sharing
    void GetSynPreSelf(const QString &symId, const QString &symName);
    void ViewMd(const Chips::Chip &chip);
    void imgSynContentClick();
    void imgModClick();
    // Growth check
    void edtHeightChange();

    // The windows, null before their first use.
    THelpAskFrm *HelpAskFrm = nullptr;
    TSymOptionFrm *SymOptionFrm = nullptr;
    TTonguePicFrm *TonguePicFrm = nullptr;
    TTongueViewFrm *TongueViewFrm = nullptr;
    TTestResultFrm *TestResultFrm = nullptr;
    TSynPreFrm *SynPreFrm = nullptr;
    TSynBJFrm *SynBJFrm = nullptr;
    TPanel *ImgTongueView = nullptr; // the thumbnail of the newest tongue picture

private:
    void install();
    void bindOptions(std::function<void(TOptionSelSymFra *)> &pick, std::function<void(TOptionSelSymFra *)> &hint,
                     std::function<void(TOptionSelSymFra *)> &tongue, bool withHint);
    void openHint(const Chips::Chip &chip, QWidget *chipWidget);
    void relatedFormulas(const QString &symId, const QString &symName, QWidget *chipWidget, bool fromQuickSearch);
    void resetMarks();
    void showThumbnail(const QString &file);
    QWidget *chipWidget(const Chips::Chip &chip) const;

    TAiMainFrm &f;
    TDictionary &m_dict;
};

// Called once by the consultation form's constructor.
void installConsultationAids(TAiMainFrm &form, TDictionary &dict);
// The form's aids (null before installConsultationAids).
TConsultationAids *consultationAids(const TAiMainFrm &form);
