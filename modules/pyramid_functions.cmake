# The pyramid functions gaussianPyramid, laplacianPyramid and
# laplacianCollapse: plain .m files built on convReduce and convExpand, with
# their shared helpers in a private/ folder (visible to them alone).  They are
# laid out beside the modules they call, in every place the modules are:
#   modules/gaussianPyramid.m ...     modules/private/pyramidOptions.m ...
#   octave/gaussianPyramid.m ...      octave/private/pyramidOptions.m ...
#   octave-mex/gaussianPyramid.m ...  octave-mex/private/pyramidOptions.m ...
# and packaging/ installs them beside the installed modules.
# octave_folders.cmake, which includes this list, lays them out.
set(pyramid_functions gaussianPyramid.m laplacianPyramid.m laplacianCollapse.m)
set(pyramid_helpers describeValue.m gaussianLevels.m pyramidError.m pyramidExpand.m pyramidFailure.m
                    pyramidFit.m pyramidImage.m pyramidKernel.m pyramidOptions.m pyramidReduce.m
                    pyramidSizes.m)
set(MEXCONV_PYRAMID_FUNCTIONS ${pyramid_functions} CACHE INTERNAL "the pyramid .m files in matlab/")
set(MEXCONV_PYRAMID_HELPERS ${pyramid_helpers} CACHE INTERNAL "their helpers in matlab/private/")
