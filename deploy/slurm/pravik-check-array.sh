#!/bin/bash
# pravik-check over one folder, split over a job array of 4: task K checks every 4th photo from the
# K-th on and writes its JSON lines to results-K.jsonl in the working folder.
#   sbatch deploy/slurm/pravik-check-array.sh /shared/photos
#SBATCH --array=0-3
#SBATCH --cpus-per-task=8
pravik-check --json -j "$SLURM_CPUS_PER_TASK" --shard "$SLURM_ARRAY_TASK_ID/4" "$1" \
  > "results-$SLURM_ARRAY_TASK_ID.jsonl"
# Exit status 1 (some photo refused) is a result, not a failure of the task.
test $? -le 1
