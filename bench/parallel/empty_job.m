function index = empty_job(index)
  % EMPTY_JOB  A job that does nothing: what is left of a batch's time is
  %   parcellfun's own cost of handing out the job and taking back its result.
end
