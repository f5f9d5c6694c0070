#include "knowledge/KnowledgeHooks.h"

namespace KnowledgeHooks {
Hook<FormulaOpener> formulaOpener("KnowledgeHooks::formulaOpener");
Hook<AcuViewer> acuViewer("KnowledgeHooks::acuViewer");
Hook<PictureViewer> pictureViewer("KnowledgeHooks::pictureViewer");
}
