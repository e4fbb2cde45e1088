#include "plugin/NDetectorCurves.h"

void NDetectorCurves::ResetCurves() {
    for (NEnvelope* curve : {&attack, &release}) {
        curve->points.Clear();
        curve->MinX = 0.0;
        curve->MaxX = 4.0;
        curve->AddRampPoints(1.0, 1.0);
    }
}
